// The X11 side of the pop-up menus: each menu level is an override-redirect
// window with its own GL context showing the picture the menus paint, and X
// events for the menu are read from the backend's first look at every event,
// so the main loop (and the program's timers) keep running while a menu is
// open. Layout, drawing and the choice rules are in menus/.
//
// Include the core headers before this one (see x11_backend.h).
#pragma once

#include <string>
#include <vector>

#include "core/menu_model.h"
#include "menus/cascade_popup.h"
#include "menus/held_keys.h"
#include "menus/menu_cascade.h"
#include "x11_backend.h"

namespace qw::x11 {

// Name and label property of every pop-up window, so that window-manager
// tools, accessibility bridges and tests can tell what a pop-up shows.
inline constexpr const char* kPopupTitle = "Quillwin menu";
// The shown labels as drawn, '\n' between (a newline within a label shows as a blank).
inline constexpr const char* kPopupLabelsProperty = "_QUILLWIN_MENU_LABELS";

class X11PopupSurface;

class X11MenuPopup final : public menus::CascadePopup, private menus::PopupHost {
public:
    explicit X11MenuPopup(X11Backend& backend);
    ~X11MenuPopup() override;

    // The backend's foreign-event hook; true when the event was the menu's.
    bool handleEvent(XEvent& ev, std::vector<Event>& out);

private:
    friend class X11PopupSurface;

    // --- menus::PopupHost ---
    int screenWidth() const override { return backend_.screenWidth(); }
    int screenHeight() const override { return backend_.screenHeight(); }
    std::unique_ptr<menus::PopupSurface> createSurface(int x, int y, int width, int height) override;
    bool windowOrigin(NativeWindow* window, int& x, int& y) override;
    bool grab(menus::PopupSurface& surface) override;
    void ungrab() override;
    bool queryPointer(int& x, int& y, unsigned& buttons) override;
    void flush() override;

    X11PopupSurface* surfaceOf(::Window w) const;
    bool takesKeyEvent(const XKeyEvent& key, bool press);

    X11Backend& backend_;
    std::vector<X11PopupSurface*> surfaces_;  // living ones, all the cascade's
    menus::HeldKeys heldKeys_;
    // Last so that it goes first, while the surfaces' owner is still whole.
    menus::MenuCascade cascade_{*this};
};

}  // namespace qw::x11
