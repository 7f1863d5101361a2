#include "ifs_loader.h"

#include <ctype.h>
#include <limits.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "core/quote.h"

int map_count = 0;
IfsMap *maps = NULL;
char ifs_title[IFS_TITLE_SIZE];

// Title characters: letters, digits, a few symbols and the space. The width
// keeps a long run inside ifs_title; the hyphen goes last so it cannot be
// read as a range.
static const char TITLE_FORMAT[] = "%99[a-zA-Z0-9!@#$%^&*()+=/\\_\" -]";

// Where a load fails the program ends with status 1 after a message on
// standard error; the reading itself only records the message, so a
// definition in memory can be tried without ending the process.
static int failLoad(char *message, size_t size, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

static int failLoad(char *message, size_t size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(message, size, format, args);
    va_end(args);
    return 1;
}

static bool allocateMaps(int count)
{
    free(maps);  // a second load (only the tests do that) must not leak
    maps = (IfsMap *)malloc((size_t)count * sizeof(IfsMap));
    return maps != NULL;
}

// The first integer on the line, as "%d" finds it (blanks skipped, optional
// sign, anything after the digits ignored), but never wrapped: its digits
// as written go to `digits` (cut to fit). Returns 0 when there is no
// number, 1 when it fits an int, 2 when it does not.
static int scanCount(const char *line, int *count, char *digits, size_t size)
{
    const char *p = line;
    while (isspace((unsigned char)*p))
        p++;
    const char *start = p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        p++;
    if (!isdigit((unsigned char)*p))
        return 0;
    long long value = 0;
    bool fits = true;
    for (; isdigit((unsigned char)*p); p++) {
        value = value * 10 + (*p - '0');
        if (value > (long long)INT_MAX + 1) {
            fits = false;
            value = (long long)INT_MAX + 1;  // stays put; only the digits matter now
        }
    }
    snprintf(digits, size, "%.*s", (int)(p - start), start);
    if (negative)
        value = -value;
    if (!fits || value > INT_MAX || value < INT_MIN)
        return 2;
    *count = (int)value;
    return 1;
}

// Reads the definition from the open file into map_count, maps and
// ifs_title. Returns 0, or 1 with the message for standard error.
static int readMaps(FILE *file, const char *path, int max_maps, char *message, size_t size)
{
    char line[IFS_LINE_SIZE];
    char digits[64];

    for (int n = 1; n <= 5; n++) {
        if (fgets(line, sizeof line, file) == NULL)
            return failLoad(message, size, "fgets failed\n");
        if (n == 3)
            sscanf(line, TITLE_FORMAT, ifs_title);
    }
    int scanned = scanCount(line, &map_count, digits, sizeof digits);
    if (scanned == 0)
        snprintf(digits, sizeof digits, "%d", map_count);
    std::string shown = qw::quoteText(path, 200);
    // A count kept from an earlier load is held to the same limit.
    if (scanned == 2 || map_count > max_maps)
        return failLoad(message, size, "IFS file <%s>: map count %s is too large\n", shown.c_str(), digits);
    // Both viewers need a map to work with: the random one divides by the
    // count and the recursive one reads map 0 at every leaf.
    if (map_count < 1)
        return failLoad(message, size, "IFS file <%s>: map count %s, at least 1 map is needed\n", shown.c_str(),
                        digits);
    if (!allocateMaps(map_count))
        return failLoad(message, size, "cannot allocate memory for %d IFS maps\n", map_count);
    if (fgets(line, sizeof line, file) == NULL)
        return failLoad(message, size, "fgets failed\n");
    for (int i = 0; i < map_count; i++) {
        IfsMap *m = &maps[i];
        if (fgets(line, sizeof line, file) == NULL)
            return failLoad(message, size, "fgets failed\n");
        // Numbers missing from a short line stay 0 rather than garbage.
        m->a = m->b = m->c = m->d = m->e = m->f = 0.0;
        sscanf(line, "%lf %lf %lf %lf %lf %lf", &m->a, &m->b, &m->c, &m->d, &m->e, &m->f);
    }
    return 0;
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
// two turned by +60 and -60 degrees, into maps allocated for four.
static void buildKochCurve(void)
{
    const double third = 1.0 / 3.0;
    const double sixth = 1.0 / 6.0;
    const double angle = 1.0471975511965976;  // pi / 3

    strcpy(ifs_title, "Koch Snowflake");
    map_count = 4;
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

static void computeFixedPoints(void)
{
    for (int i = 0; i < map_count; i++)
        computeFixedPoint(&maps[i]);
}

void loadIfsFile(const char *path)
{
    FILE *file = fopen(path, "r");
    if (file != NULL) {
        char message[IFS_MESSAGE_SIZE];
        if (readMaps(file, path, INT_MAX, message, sizeof message) != 0) {
            fputs(message, stderr);
            exit(1);
        }
        fclose(file);
    } else {
        printf("ERROR opening file <%s>\n", qw::quoteText(path, 200).c_str());
        if (!allocateMaps(4)) {
            fprintf(stderr, "cannot allocate memory for 4 IFS maps\n");
            exit(1);
        }
        buildKochCurve();
    }
    computeFixedPoints();
}

int loadIfsBuffer(const char *data, size_t size, const char *path, int max_maps, char *message,
                  size_t message_size)
{
    // fmemopen refuses an empty buffer; an empty file has no first line.
    FILE *file = size > 0 ? fmemopen((void *)data, size, "r") : NULL;
    if (file == NULL)
        return failLoad(message, message_size, "fgets failed\n");
    int status = readMaps(file, path, max_maps, message, message_size);
    fclose(file);
    if (status == 0)
        computeFixedPoints();
    return status;
}
