// What a window system gives the pop-up menus (menu_cascade.h): surfaces to
// show a menu level on, and a few services around them. Everything else,
// layout, drawing, the choice rules and what the program is told, lives in
// this folder and never touches a window-system header.
//
// A surface is a rectangle on the screen, above every other window, that
// shows an RGBA picture the menus paint themselves (MenuImage). The backend
// feeds the surface's input back into MenuCascade in screen coordinates:
// pointer motion, buttons, the Escape and Return keys, an exposure (then call
// MenuCascade::paint) and the loss of a surface to something outside the
// program. While a menu is open the backend routes all pointer and key input
// to it (a grab, or the same by hand).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qw {
struct NativeWindow;
}

namespace qw::menus {

// Row-major RGBA, 8 bits a channel, top row first.
struct MenuImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

class PopupSurface {
public:
    virtual ~PopupSurface() = default;  // takes the surface off the screen
    // New screen position and size.
    virtual void place(int x, int y, int width, int height) = 0;
    // Puts the surface on the screen, above everything.
    virtual void show() = 0;
    // The labels shown, one line each, for tools and tests that read them.
    virtual void setLabels(const std::string& labels) = 0;
    // Asks for a paint later, from the event loop and never from inside a
    // program's callback; the backend then calls MenuCascade::paint.
    virtual void invalidate() = 0;
    // Shows the picture (of the surface's size).
    virtual void present(const MenuImage& image) = 0;
};

class PopupHost {
public:
    virtual ~PopupHost() = default;
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
    // A hidden surface at a screen position; null when none can be made.
    virtual std::unique_ptr<PopupSurface> createSurface(int x, int y, int width, int height) = 0;
    // The program window's top-left corner on the screen; false when it has none.
    virtual bool windowOrigin(NativeWindow* window, int& x, int& y) = 0;
    // Sends all pointer (and, when it can, key) input to the menu, whose
    // first level is `surface`; false when the pointer cannot be had.
    virtual bool grab(PopupSurface& surface) = 0;
    virtual void ungrab() = 0;
    // The pointer's screen position and held buttons (bit n-1 for button n);
    // false when they cannot be read.
    virtual bool queryPointer(int& x, int& y, unsigned& buttons) = 0;
    // Sends what was asked of the window system on its way.
    virtual void flush() = 0;
};

}  // namespace qw::menus
