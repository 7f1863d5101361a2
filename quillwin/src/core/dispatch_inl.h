/*
 * Picks one window for a device event, makes it current while the callback runs, then puts the
 * earlier window back.
 */
#pragma once

namespace qw {

template <class Has, class Call>
void deliverToFocusOrFirst(Has has, Call call) {
    ToolkitState& s = state();
    Window* target = nullptr;
    if (Window* focus = findWindow(s.focusWindow); focus && has(*focus))
        target = focus;
    else
        for (auto& [id, w] : s.windows)
            if (!w->destroying && has(*w)) {
                target = w.get();
                break;
            }
    if (!target)
        return;
    int previous = s.currentWindow;
    makeWindowCurrent(*target);
    {
        // Devices carry no keyboard state: the last the server reported.
        ModifierScope scope(s.lastModifiers);
        call(*target);
    }
    // Looked up again by id, since the callback may have destroyed that window and a kept pointer
    // would dangle.
    if (Window* back = findWindow(previous))
        makeWindowCurrent(*back);
}

}  // namespace qw
