// A backend's pop-up whose every call from the core goes to the cascade the
// backend keeps beside its surfaces.
#pragma once

#include "core/menu_model.h"
#include "menu_cascade.h"

namespace qw::menus {

class CascadePopup : public MenuPopup {
public:
    bool open(NativeWindow* window, int windowId, int menuId, int x, int y, int button) override {
        return cascade_.open(window, windowId, menuId, x, y, button);
    }
    void close() override { cascade_.close(); }
    bool isOpen() const override { return cascade_.isOpen(); }
    bool showing(int menuId) const override { return cascade_.showing(menuId); }
    bool openingButtonHeld() const override { return cascade_.openingButtonHeld(); }
    void modelChanged() override { cascade_.modelChanged(); }

protected:
    // The derived class's own cascade, only bound here: it is made later.
    explicit CascadePopup(MenuCascade& cascade) : cascade_(cascade) {}

private:
    MenuCascade& cascade_;
};

}  // namespace qw::menus
