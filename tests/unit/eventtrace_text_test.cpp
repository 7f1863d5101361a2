// eventtrace's modifier names and its printing of the toolkit's messages.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <quillwin/quillwin.h>

#include "../../programs/eventtrace/tracetext.h"

namespace {

TEST(EventtraceModifierText, EveryCombinationInCtrlShiftAltOrder) {
    struct Case {
        unsigned bits;
        const char* text;
    };
    // The names come out in a fixed order that does not follow the bit values: Ctrl comes before
    // Shift although its bit is higher.
    const Case cases[] = {
        {0, "none"},
        {GLUT_ACTIVE_SHIFT, "SHIFT"},
        {GLUT_ACTIVE_CTRL, "CTRL"},
        {GLUT_ACTIVE_ALT, "ALT"},
        {GLUT_ACTIVE_SHIFT | GLUT_ACTIVE_CTRL, "CTRL+SHIFT"},
        {GLUT_ACTIVE_CTRL | GLUT_ACTIVE_ALT, "CTRL+ALT"},
        {GLUT_ACTIVE_SHIFT | GLUT_ACTIVE_ALT, "SHIFT+ALT"},
        {GLUT_ACTIVE_SHIFT | GLUT_ACTIVE_CTRL | GLUT_ACTIVE_ALT, "CTRL+SHIFT+ALT"},
        // Super and unknown bits are not named.
        {GLUT_ACTIVE_SUPER, "none"},
        {GLUT_ACTIVE_SUPER | GLUT_ACTIVE_ALT | 0x100u, "ALT"},
    };
    for (const Case& c : cases) {
        // modifierText writes into the caller's array; the longest text here, "CTRL+SHIFT+ALT",
        // needs 15 bytes with its terminator.
        char text[50] = "";
        modifierText(c.bits, text);
        EXPECT_STREQ(c.text, text) << "bits " << c.bits;
    }
}

// printMessage through a memory stream: what was printed, and its answer.
struct Printed {
    std::string text;
    int endsInNewline;
};

// Variadic because printMessage takes a va_list, as a toolkit message callback receives it.
Printed print(const char* format, ...) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&buffer, &size);
    va_list arguments;
    va_start(arguments, format);
    int ends = printMessage(out, format, arguments);
    va_end(arguments);
    // The stream sets buffer and size when it is flushed or closed, so it must be closed before
    // they are read. The memory then belongs to the caller: copy it first, free it after.
    fclose(out);
    Printed p{std::string(buffer, size), ends};
    free(buffer);
    return p;
}

TEST(EventtracePrintMessage, TellsWhetherTheMessageEndsALine) {
    Printed p = print("window %d is unknown", 7);
    EXPECT_EQ("window 7 is unknown", p.text);
    EXPECT_EQ(0, p.endsInNewline);
    // The format itself has no newline here, so the answer has to come from the formatted text.
    EXPECT_EQ(1, print("%s", "ends here\n").endsInNewline);
    EXPECT_EQ(0, print("%s", "").endsInNewline);
    EXPECT_EQ("", print("%s", "").text);
}

TEST(EventtracePrintMessage, LongMessagesArePrintedWhole) {
    // Lengths on both sides of 1024, where a fixed buffer would cut the text, and one far beyond
    // it.
    for (size_t length : {size_t(1023), size_t(1024), size_t(1025), size_t(100000)}) {
        std::string long_(length, 'x');
        // A distinct last character shows whether the end of the long argument survived.
        long_.back() = 'y';
        Printed p = print("[%s] %d", long_.c_str(), 42);
        EXPECT_EQ("[" + long_ + "] 42", p.text) << "length " << length;
        EXPECT_EQ(0, p.endsInNewline);
        Printed q = print("%s\n", long_.c_str());
        EXPECT_EQ(long_ + "\n", q.text);
        EXPECT_EQ(1, q.endsInNewline);
    }
}

}  // namespace
