#pragma once
// Text helpers of eventtrace that need no window: the modifier names and the
// printing of the toolkit's messages.
#include <cstdarg>
#include <cstdio>

// Appends the names of the shift, ctrl and alt bits of `modifiers` to `text`,
// as CTRL+SHIFT+ALT (in that order), or "none"; other bits are ignored.
// `text` needs room for 15 more characters.
void modifierText(unsigned modifiers, char *text);

// Prints a toolkit message formatted from `format` and `arguments` to `out`,
// whole however long it is. Returns 1 when the message ends in a line end.
int printMessage(FILE *out, const char *format, va_list arguments);
