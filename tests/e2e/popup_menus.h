#pragma once
// The toolkit's pop-up menus as a test sees them: override-redirect windows
// titled "Quillwin menu" whose _QUILLWIN_MENU_LABELS property lists the
// item labels, one per line, top to bottom. Items share the height equally.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"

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

inline int popupItemCount(const XWindow& popup) {
    std::string labels = popupLabels(popup);
    return int(std::count(labels.begin(), labels.end(), '\n')) + 1;
}

// Row of item `index` (from 0) in the pop-up's own coordinates, kept clear
// of the frame and of the neighbouring rows.
inline Rect popupItemRow(const XWindow& popup, int index) {
    Rect g = popup.geometry();
    int n = popupItemCount(popup);
    int top = g.height * index / n, bottom = g.height * (index + 1) / n;
    int margin = std::max(2, (bottom - top) / 5);
    return Rect{3, top + margin, g.width - 6, bottom - top - 2 * margin};
}

// Root position of the middle of item `index`.
inline Point popupItemCentre(const XWindow& popup, int index) {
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

}  // namespace qw::test
