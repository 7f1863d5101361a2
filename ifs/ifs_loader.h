// The iterated function system shared by both IFS viewers: a list of affine
// maps of the plane and a title, read once at start-up from a small text file
// or, when that file cannot be opened, the four maps of the Koch curve.
#ifndef QW_IFS_LOADER_H
#define QW_IFS_LOADER_H

#include <stddef.h>

// One affine map: (x, y) -> (a*x + b*y + e, c*x + d*y + f).
struct IfsMap {
    double a, b, c, d;
    double e, f;
    double fixed_x, fixed_y;  // the map's fixed point, computed by the loader
};

#define IFS_TITLE_SIZE 100
#define IFS_LINE_SIZE 256
#define IFS_MESSAGE_SIZE 320

extern int map_count;
extern IfsMap *maps;
extern char ifs_title[IFS_TITLE_SIZE];

// Loads the system from path (falling back to the Koch curve when the file
// cannot be opened) and computes every map's fixed point. On a truncated
// file, a map count below 1 or above INT_MAX, or a failed allocation it
// prints a message to standard error and ends the process with status 1.
void loadIfsFile(const char *path);

// Loads the system from the bytes of a definition file held in memory, as
// loadIfsFile would from a file at path, but never ends the process: it
// returns 0, or the exit status the program would end with (1) and the
// message it would print in `message`. A count above max_maps is refused
// like one above INT_MAX.
int loadIfsBuffer(const char *data, size_t size, const char *path, int max_maps, char *message,
                  size_t message_size);

// Fixed point of one map, (0, 0) when the map has none to speak of.
void computeFixedPoint(IfsMap *map);

#endif
