#include "ifs_loader.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "readline.h"

int map_count = 0;
IfsMap *maps = NULL;
char ifs_title[IFS_TITLE_SIZE];

// Title characters: letters, digits, a few symbols and the space. The width
// keeps a long run inside ifs_title; the hyphen goes last so it cannot be
// read as a range.
static const char TITLE_FORMAT[] = "%99[a-zA-Z0-9!@#$%^&*()+=/\\_\" -]";

static void allocateMaps(int count)
{
    free(maps);  // a second load (only the unit tests do that) must not leak
    maps = (IfsMap *)malloc((size_t)count * sizeof(IfsMap));
    if (maps == NULL) {
        fprintf(stderr, "cannot allocate memory for %d IFS maps\n", count);
        exit(1);
    }
}

static void readMaps(FILE *file, const char *path)
{
    char line[IFS_LINE_SIZE];

    readLineOrExit(line, sizeof line, file);
    readLineOrExit(line, sizeof line, file);
    readLineOrExit(line, sizeof line, file);
    sscanf(line, TITLE_FORMAT, ifs_title);
    readLineOrExit(line, sizeof line, file);
    readLineOrExit(line, sizeof line, file);
    sscanf(line, "%d", &map_count);
    // Both viewers need a map to work with: the random one divides by the
    // count and the recursive one reads map 0 at every leaf.
    if (map_count < 1) {
        fprintf(stderr, "IFS file <%s>: map count %d, at least 1 map is needed\n", path, map_count);
        exit(1);
    }
    allocateMaps(map_count);
    readLineOrExit(line, sizeof line, file);
    for (int i = 0; i < map_count; i++) {
        IfsMap *m = &maps[i];
        readLineOrExit(line, sizeof line, file);
        // Numbers missing from a short line stay 0 rather than garbage.
        m->a = m->b = m->c = m->d = m->e = m->f = 0.0;
        sscanf(line, "%lf %lf %lf %lf %lf %lf", &m->a, &m->b, &m->c, &m->d, &m->e, &m->f);
    }
}

static void setMap(IfsMap *m, double a, double b, double c, double d, double e, double f)
{
    m->a = a;
    m->b = b;
    m->c = c;
    m->d = d;
    m->e = e;
    m->f = f;
}

// The Koch curve over the unit segment: four maps of scale 1/3, the middle
// two turned by +60 and -60 degrees.
static void buildKochCurve(void)
{
    const double third = 1.0 / 3.0;
    const double sixth = 1.0 / 6.0;
    const double angle = 1.0471975511965976;  // pi / 3

    strcpy(ifs_title, "Koch Snowflake");
    map_count = 4;
    allocateMaps(map_count);
    setMap(&maps[0], third, 0.0, 0.0, third, 0.0, 0.0);
    setMap(&maps[1], sixth, -sin(angle) * third, sin(angle) * third, sixth, third, 0.0);
    setMap(&maps[2], sixth, sin(-angle) * -third, sin(-angle) * third, sixth, 0.5, sqrt(3.0) * sixth);
    setMap(&maps[3], third, 0.0, 0.0, third, 2.0 / 3.0, 0.0);
}

void computeFixedPoint(IfsMap *m)
{
    // Solve (I - A) P = (e, f).
    double p = 1.0 - m->a;
    double q = -m->b;
    double r = -m->c;
    double t = 1.0 - m->d;
    double det = p * t - q * r;
    if (fabs(det) > 1e-6) {
        m->fixed_x = (t * m->e - q * m->f) / det;
        m->fixed_y = (-r * m->e + p * m->f) / det;
    } else {
        m->fixed_x = 0.0;
        m->fixed_y = 0.0;
    }
}

void loadIfsFile(const char *path)
{
    FILE *file = fopen(path, "r");
    if (file != NULL) {
        readMaps(file, path);
        fclose(file);
    } else {
        printf("ERROR opening file <%s>\n", path);
        buildKochCurve();
    }
    for (int i = 0; i < map_count; i++)
        computeFixedPoint(&maps[i]);
}
