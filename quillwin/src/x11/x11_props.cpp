#include "x11_props.h"

namespace qw::x11 {

std::optional<std::vector<unsigned long>> readProperty32(Display* dpy, ::Window w, Atom property, Atom type,
                                                         long minItems, long maxItems) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Ask for one item more than allowed: a longer property shows as too many.
    int status = XGetWindowProperty(dpy, w, property, 0, maxItems + 1, False, type, &actualType, &format, &count,
                                    &after, &data);
    std::optional<std::vector<unsigned long>> items;
    if (status == Success && data && actualType == type && format == 32 && long(count) >= minItems &&
        long(count) <= maxItems) {
        // Xlib hands 32-bit items over as longs, whatever the size of long.
        const long* v = reinterpret_cast<const long*>(data);
        items.emplace();
        items->reserve(count);
        for (unsigned long i = 0; i < count; ++i)
            items->push_back(static_cast<unsigned long>(v[i]) & 0xFFFFFFFFul);
    }
    if (data) XFree(data);
    return items;
}

}  // namespace qw::x11
