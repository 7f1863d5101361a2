// Line input that treats a missing line as fatal: the IFS loader and the
// console dialogues have no sensible way to go on without the line.
#ifndef QW_COMMON_READLINE_H
#define QW_COMMON_READLINE_H

#include <stdio.h>

// Reads one line like fgets(buffer, size, file). When nothing can be read
// (end of file or a read error) it writes "fgets failed" to standard error
// and ends the process with status 1; otherwise it returns buffer.
char *readLineOrExit(char *buffer, int size, FILE *file);

#endif
