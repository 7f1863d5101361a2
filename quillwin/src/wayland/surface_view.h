// Where a Wayland surface shows and how its pixels map to the program's:
// subsurfaces cropped to every ancestor (the compositor does not clip them),
// and game mode's picture scaled to the output. No Wayland header here.
#pragma once

#include <vector>

namespace qw::wayland {

struct Area {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const Area&) const = default;
};

// A subsurface as shown: the part of the window inside every ancestor (in
// the window's own coordinates; empty when nothing is), and where that part's
// corner goes relative to the parent surface's corner as shown.
struct SubsurfacePlacement {
    Area source;
    int x = 0, y = 0;
    bool whole = true;  // nothing cropped
};

// chain[0] is the window, then its parent and so on up to the top-level:
// each with its position in its own parent and its size (the top-level's
// position is ignored).
Area visiblePart(const std::vector<Area>& chain);
SubsurfacePlacement placeSubsurface(const std::vector<Area>& chain);

// A surface position (as the compositor reports it) in the program's
// coordinates: past the crop offset, and scaled from the size shown to the
// size drawn (game mode's emulated video mode).
struct SurfaceView {
    int offsetX = 0, offsetY = 0;
    int drawnWidth = 1, drawnHeight = 1;
    int shownWidth = 1, shownHeight = 1;
};
void surfaceToProgram(const SurfaceView& view, double sx, double sy, int& x, int& y);
// The other way: a surface position that surfaceToProgram takes back to (x, y).
void programToSurface(const SurfaceView& view, int x, int y, double& sx, double& sy);

}  // namespace qw::wayland
