// Each backend's constructor and its pop-up menus' maker, kept apart so that
// no file sees two backends' window records.
#pragma once

#include <memory>

namespace qw {

class Backend;
class MenuPopup;
Backend* makeX11Backend();
Backend* makeHeadlessBackend();
Backend* makeWaylandBackend();
// Null when the backend in use cannot show pop-ups.
std::unique_ptr<MenuPopup> makeX11MenuPopup();
std::unique_ptr<MenuPopup> makeHeadlessMenuPopup();

}  // namespace qw
