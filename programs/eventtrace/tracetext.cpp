// Modifier names and message printing for eventtrace.
#include "tracetext.h"

#include <cstdlib>
#include <cstring>

#include <quillwin/quillwin.h>

void modifierText(unsigned modifiers, char *text)
{
    if (modifiers & GLUT_ACTIVE_CTRL)
        strcat(text, "CTRL");
    if (modifiers & GLUT_ACTIVE_SHIFT)
        strcat(text, text[0] ? "+SHIFT" : "SHIFT");
    if (modifiers & GLUT_ACTIVE_ALT)
        strcat(text, text[0] ? "+ALT" : "ALT");
    if (!text[0])
        strcat(text, "none");
}

int printMessage(FILE *out, const char *format, va_list arguments)
{
    // Most messages fit the fixed buffer; a longer one is formatted again
    // into one of its own size rather than cut.
    char fixed[1024];
    char *text = fixed;
    va_list again;
    va_copy(again, arguments);
    int length = vsnprintf(fixed, sizeof fixed, format, arguments);
    if (length < 0) {
        va_end(again);
        return 0;
    }
    if ((size_t)length >= sizeof fixed) {
        text = (char *)malloc((size_t)length + 1);
        if (text)
            vsnprintf(text, (size_t)length + 1, format, again);
        else
            text = fixed;  // out of memory: the cut message is all there is
    }
    va_end(again);
    fputs(text, out);
    size_t printed = strlen(text);
    int endsInNewline = printed > 0 && text[printed - 1] == '\n';
    if (text != fixed)
        free(text);
    return endsInNewline;
}
