// Stroke font calls. The metrics need no toolkit state; drawing needs the
// current window, whose context decides how the strokes are fed.
#include <quillwin/quillwin.h>

#include <cmath>
#include <cstring>

#include "api/api_checks.h"
#include "fonts/stroke_font.h"
#include "geometry/stroke_draw.h"

namespace {

// A null result has already been reported under the caller's name, so the calls below give up
// quietly: they draw nothing or return 0.
const qw::StrokeFont* fontOrWarn(void* font, const char* caller) {
    const qw::StrokeFont* f = qw::strokeFontFromHandle(font);
    if (!f) qw::warning("%s: unknown font %p", caller, font);
    return f;
}

bool stringOrWarn(const unsigned char* string, const char* caller) {
    if (!string) qw::warning("%s: null string", caller);
    return string != nullptr;
}

// Shared by both length calls. The font is tested first, so when font and string are both bad a
// single warning appears, the one about the font.
float lengthOf(void* font, const unsigned char* string, const char* caller) {
    const qw::StrokeFont* f = fontOrWarn(font, caller);
    if (!f || !stringOrWarn(string, caller)) return 0;
    return qw::strokeTextLength(*f, string, std::strlen(reinterpret_cast<const char*>(string)));
}

// The int forms round the float metric to the nearest integer.
int rounded(float v) { return static_cast<int>(std::lround(v)); }

}  // namespace

extern "C" {

QW_API void glutStrokeCharacter(void* font, int character) {
    qw::Window* w = qw::requireWindow("glutStrokeCharacter");
    if (!w) return;
    const qw::StrokeFont* f = fontOrWarn(font, "glutStrokeCharacter");
    // The glyph is looked up with the whole int, before the narrowing below: 321 would narrow to
    // 65 and pass for another character. A character without a glyph draws nothing and gives no
    // warning.
    if (!f || !qw::strokeGlyph(*f, character)) return;
    const unsigned char c = static_cast<unsigned char>(character);
    qw::drawStrokeText(*w, *f, &c, 1, "glutStrokeCharacter");
}

QW_API void glutStrokeString(void* font, const unsigned char* string) {
    qw::Window* w = qw::requireWindow("glutStrokeString");
    if (!w) return;
    const qw::StrokeFont* f = fontOrWarn(font, "glutStrokeString");
    if (!f || !stringOrWarn(string, "glutStrokeString")) return;
    qw::drawStrokeText(*w, *f, string, std::strlen(reinterpret_cast<const char*>(string)), "glutStrokeString");
}

QW_API GLfloat glutStrokeWidthf(void* font, int character) {
    const qw::StrokeFont* f = fontOrWarn(font, "glutStrokeWidthf");
    return f ? qw::strokeAdvance(*f, character) : 0;
}

QW_API int glutStrokeWidth(void* font, int character) {
    const qw::StrokeFont* f = fontOrWarn(font, "glutStrokeWidth");
    // Rounding happens per character, so widths added up by the program can drift from the float
    // sum: two advances of 10.4 give 10 + 10 = 20, while 20.8 rounds to 21.
    return f ? rounded(qw::strokeAdvance(*f, character)) : 0;
}

QW_API GLfloat glutStrokeLengthf(void* font, const unsigned char* string) {
    return lengthOf(font, string, "glutStrokeLengthf");
}

QW_API int glutStrokeLength(void* font, const unsigned char* string) {
    // Rounded once, after the whole string is measured. A bad font or string comes back from
    // lengthOf as 0 and stays 0.
    return rounded(lengthOf(font, string, "glutStrokeLength"));
}

QW_API GLfloat glutStrokeHeight(void* font) {
    const qw::StrokeFont* f = fontOrWarn(font, "glutStrokeHeight");
    return f ? qw::strokeLineHeight(*f) : 0;
}

}  // extern "C"
