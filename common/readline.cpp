/*
 * Wraps fgets so callers never see NULL; an overlong line arrives in pieces.
 */
#include "readline.h"

#include <stdlib.h>

char *readLineOrExit(char *buffer, int size, FILE *file)
{
    if (fgets(buffer, size, file) == NULL) {
        fprintf(stderr, "fgets failed\n");
        exit(1);
    }
    return buffer;
}
