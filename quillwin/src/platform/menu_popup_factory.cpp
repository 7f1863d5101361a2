// The pop-up menus of the backend in use.
#include <memory>

#include "core/backend.h"
#include "core/backend_choice.h"
#include "core/menu_model.h"
#include "platform/backend_makers.h"

namespace qw {

std::unique_ptr<MenuPopup> createMenuPopup() {
    if (!haveBackend())
        return nullptr;
    if (backendKind() == BackendKind::Headless)
        return makeHeadlessMenuPopup();
    if (backendKind() == BackendKind::Wayland)
        return nullptr;  // no pop-up surfaces there yet
    return makeX11MenuPopup();
}

}  // namespace qw
