#pragma once
// The toolkit's pop-up menus as a test sees them. Under X11: override-redirect
// windows titled "Quillwin menu" whose _QUILLWIN_MENU_LABELS property lists
// the item labels, one per line, top to bottom. Under headless and Wayland:
// boxes on the picture of the screen (the toolkit's screenshot, grim's under
// Wayland), told apart by the labels they show (menu_pixels.h). Items share
// the height equally.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "menu_pixels.h"

namespace qw::test {

inline constexpr std::string_view kPopupTitle = "Quillwin menu";

inline std::string popupLabels(const XWindow& popup) {
    return popup.stringProperty("_QUILLWIN_MENU_LABELS").value_or("");
}

// Viewable pop-ups, in stacking order (a sub-menu after the menu it opened from).
inline std::vector<XWindow> shownPopups(const XServer& x) {
    std::vector<XWindow> out;
    for (const XWindow& w : x.windowsTitled(kPopupTitle))
        if (w.viewable())
            out.push_back(w);
    return out;
}

// The shown pop-up listing exactly `labels` ("A\nB\nC").
inline std::optional<XWindow> waitForPopup(const XServer& x, std::string_view labels,
                                           Millis timeout = kDefaultTimeout) {
    std::optional<XWindow> found;
    waitUntil(
        [&] {
            for (const XWindow& w : shownPopups(x))
                if (popupLabels(w) == labels) {
                    found = w;
                    return true;
                }
            return false;
        },
        timeout);
    return found;
}

inline bool waitNoPopups(const XServer& x, Millis timeout = kDefaultTimeout) {
    return waitUntil([&] { return shownPopups(x).empty(); }, timeout);
}

template <class Popup>
int popupItemCount(const Popup& popup) {
    std::string labels = popupLabels(popup);
    return int(std::count(labels.begin(), labels.end(), '\n')) + 1;
}

// Row of item `index` (from 0) in the pop-up's own coordinates, kept clear
// of the frame and of the neighbouring rows.
template <class Popup>
Rect popupItemRow(const Popup& popup, int index) {
    Rect g = popup.geometry();
    int n = popupItemCount(popup);
    int top = g.height * index / n, bottom = g.height * (index + 1) / n;
    int margin = std::max(2, (bottom - top) / 5);
    return Rect{3, top + margin, g.width - 6, bottom - top - 2 * margin};
}

// Root position of the middle of item `index`.
template <class Popup>
Point popupItemCentre(const Popup& popup, int index) {
    Rect g = popup.geometry();
    Rect row = popupItemRow(popup, index);
    return Point{g.x + g.width / 2, g.y + row.y + row.height / 2};
}

// Opens the menu attached to `button` of `window` at (x, y) and waits for the
// pop-up listing `labels`; the button stays down (press-drag-release).
inline std::optional<XWindow> pressMenu(const XServer& x, const XWindow& window, int button, int wx, int wy,
                                        std::string_view labels) {
    window.press(button, wx, wy);
    return waitForPopup(x, labels);
}

// Whether the desktop's pop-ups are X windows, or boxes on its screen.
inline bool popupsAreXWindows(const Desktop& desk) { return !desk.headless() && !desk.wayland(); }

// The picture of the screen the pop-ups are read off (under Wayland without
// the cursor: sway.h).
inline Image popupScreen(Desktop& desk) { return desk.grabScreen(); }

// A shown pop-up on either backend.
class ShownPopup {
public:
    ShownPopup(XWindow window) : desktop_(nullptr), window_(std::move(window)) {}
    ShownPopup(Desktop& desktop, Rect box, std::string labels)
        : desktop_(&desktop), box_(box), labels_(std::move(labels)) {}

    Rect geometry() const { return window_ ? window_->geometry() : box_; }
    // Headless, Wayland: the labels it was found by.
    std::string labels() const { return window_ ? popupLabels(*window_) : labels_; }
    Image grab() const {
        if (window_) return window_->grab();
        Image screen = popupScreen(*desktop_);
        return screen.empty() ? screen : screen.crop(box_);
    }
    const XWindow* x11() const { return window_ ? &*window_ : nullptr; }
    // Headless, Wayland: once no box of the screen stands there showing its labels.
    bool waitGone(Millis timeout = kDefaultTimeout) const {
        if (window_) return window_->waitGone(timeout);
        return waitUntil(
            [&] {
                Image screen = popupScreen(*desktop_);
                if (screen.empty()) return false;
                for (const Rect& box : menuBoxes(screen))
                    if (box == box_ && boxShowsLabels(screen, box, labels_)) return false;
                return true;
            },
            timeout);
    }

private:
    Desktop* desktop_;
    std::optional<XWindow> window_;
    Rect box_;
    std::string labels_;
};

inline std::string popupLabels(const ShownPopup& popup) { return popup.labels(); }


// The shown pop-up listing exactly `labels`.
inline std::optional<ShownPopup> waitForPopup(Desktop& desk, std::string_view labels,
                                              Millis timeout = kDefaultTimeout) {
    if (popupsAreXWindows(desk)) {
        std::optional<XWindow> w = waitForPopup(desk.x11(), labels, timeout);
        if (!w) return std::nullopt;
        return ShownPopup(*w);
    }
    std::optional<ShownPopup> found;
    waitUntil(
        [&] {
            Image screen = popupScreen(desk);
            for (const Rect& box : menuBoxes(screen))
                if (boxShowsLabels(screen, box, labels)) {
                    found = ShownPopup(desk, box, std::string(labels));
                    return true;
                }
            return false;
        },
        timeout);
    return found;
}

inline bool waitNoPopups(Desktop& desk, Millis timeout = kDefaultTimeout) {
    if (popupsAreXWindows(desk)) return waitNoPopups(desk.x11(), timeout);
    return waitUntil([&] { return menuBoxes(popupScreen(desk)).empty(); }, timeout);
}

inline std::optional<ShownPopup> pressMenu(Desktop& desk, const ScreenWindow& window, int button, int wx, int wy,
                                           std::string_view labels) {
    window.press(button, wx, wy);
    // Off the pop-up's corner (it opens there), so the pointer hides none of it.
    if (desk.differences().pointerInPictures) window.movePointer(wx - 20, wy - 20);
    return waitForPopup(desk, labels);
}

}  // namespace qw::test
