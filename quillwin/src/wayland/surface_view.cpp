#include "surface_view.h"

#include <algorithm>
#include <cmath>

namespace qw::wayland {

Area visiblePart(const std::vector<Area>& chain) {
    if (chain.empty()) return {};
    // Each window's corner in the top-level's coordinates.
    std::vector<int> ox(chain.size()), oy(chain.size());
    const size_t top = chain.size() - 1;
    ox[top] = oy[top] = 0;
    for (size_t i = top; i-- > 0;) {
        ox[i] = ox[i + 1] + chain[i].x;
        oy[i] = oy[i + 1] + chain[i].y;
    }
    long x0 = ox[0], y0 = oy[0], x1 = long(ox[0]) + chain[0].width, y1 = long(oy[0]) + chain[0].height;
    for (size_t i = 1; i < chain.size(); ++i) {
        x0 = std::max<long>(x0, ox[i]);
        y0 = std::max<long>(y0, oy[i]);
        x1 = std::min<long>(x1, long(ox[i]) + chain[i].width);
        y1 = std::min<long>(y1, long(oy[i]) + chain[i].height);
    }
    if (x1 <= x0 || y1 <= y0) return {};
    return Area{int(x0 - ox[0]), int(y0 - oy[0]), int(x1 - x0), int(y1 - y0)};
}

SubsurfacePlacement placeSubsurface(const std::vector<Area>& chain) {
    SubsurfacePlacement p;
    if (chain.empty()) return p;
    p.source = visiblePart(chain);
    const Area& w = chain[0];
    p.whole = p.source == Area{0, 0, w.width, w.height};
    // The parent shows from its own crop's corner (a top-level is never cropped).
    int parentX = 0, parentY = 0;
    if (chain.size() > 2) {
        const Area parent = visiblePart(std::vector<Area>(chain.begin() + 1, chain.end()));
        parentX = parent.x;
        parentY = parent.y;
    }
    p.x = w.x + p.source.x - parentX;
    p.y = w.y + p.source.y - parentY;
    return p;
}

void surfaceToProgram(const SurfaceView& v, double sx, double sy, int& x, int& y) {
    const double fx = v.shownWidth > 0 ? double(v.drawnWidth) / v.shownWidth : 1.0;
    const double fy = v.shownHeight > 0 ? double(v.drawnHeight) / v.shownHeight : 1.0;
    x = int(std::floor(sx * fx)) + v.offsetX;
    y = int(std::floor(sy * fy)) + v.offsetY;
}

// The middle of the surface span that maps to the pixel, so the floor above
// lands on it whatever the scale.
void programToSurface(const SurfaceView& v, int x, int y, double& sx, double& sy) {
    const double fx = v.shownWidth > 0 ? double(v.drawnWidth) / v.shownWidth : 1.0;
    const double fy = v.shownHeight > 0 ? double(v.drawnHeight) / v.shownHeight : 1.0;
    sx = (x - v.offsetX + 0.5) / fx;
    sy = (y - v.offsetY + 0.5) / fy;
}

}  // namespace qw::wayland
