// The toolkit's own command-line options, taken out of argv by glutInit.
#pragma once

#include <string>
#include <vector>

namespace qw {

struct Geometry {
    bool hasSize = false, hasPosition = false;
    int width = 0, height = 0;
    int x = 0, y = 0;
    bool xFromRight = false, yFromBottom = false;  // "-X" / "-Y": offsets from the far edge
};

// Parses an X-style geometry "WxH+X+Y" (either part may be missing, a leading
// '=' is allowed). Returns false for anything else, and for sizes past what
// a window can have.
bool parseGeometry(const std::string& text, Geometry& out);

// The top-left corner the geometry gives a width x height window on a
// screen of the given size. The far-edge sums are made in 64 bits; false
// when the corner lies outside X's coordinates.
bool geometryPosition(const Geometry& g, int width, int height, int screenWidth, int screenHeight, int& x, int& y);

// The warning for a -geometry value that cannot be used.
std::string invalidGeometryWarning(const std::string& text);

struct ToolkitOptions {
    std::string display;
    bool haveGeometry = false;
    Geometry geometry;
    std::string geometryText;  // as given, for warnings
    bool iconic = false;
    bool direct = false;
    bool indirect = false;
    bool glDebug = false;
    bool synchronous = false;
    std::string vdev;
};

// Removes the options it knows from argv (updating argc; argv[argc] stays
// null) and fills opts. Problems are appended to warnings, one line each.
void takeToolkitOptions(int& argc, char** argv, ToolkitOptions& opts, std::vector<std::string>& warnings);

}  // namespace qw
