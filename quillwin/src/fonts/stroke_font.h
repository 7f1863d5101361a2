// Stroke fonts: the Hershey Roman Simplex glyphs as line strips, in stroke
// units (tools/jhf2table.py writes the table; tools/gen_stroke_font.sh
// regenerates it), laid out proportionally or in fixed-width cells.
#pragma once

#include <cstddef>
#include <vector>

namespace qw {

struct StrokePoint {
    float x, y;  // x from the glyph's left bound, y up from the baseline
};

struct StrokeGlyph {
    float width;                         // right bound less left bound
    unsigned char strokeCount;
    const unsigned char* strokeLengths;  // points of each stroke, one line strip each
    const StrokePoint* points;           // all strokes' points, one after another
};

constexpr int kStrokeFirstChar = 32, kStrokeLastChar = 127;

struct StrokeGlyphs {
    float ascent, descent;  // the highest point above the baseline, the lowest below it
    const StrokeGlyph* glyphs[kStrokeLastChar - kStrokeFirstChar + 1];
};

// The generated table (quillwin/src/fonts/font_stroke_roman.cpp).
extern const StrokeGlyphs strokeRomanGlyphs;

// Every cell of the mono font: 22 Hershey units, room for the digits and
// most capitals; the few wider glyphs overhang their cell evenly.
constexpr float kStrokeMonoWidth = 22 * 100.0f / 21;

struct StrokeFont {
    const StrokeGlyphs* data;
    bool mono;  // every glyph centred in a kStrokeMonoWidth cell
};

// The font behind a GLUT_STROKE_* handle, or null for an unknown handle.
const StrokeFont* strokeFontFromHandle(const void* handle);

// The glyph of a character, or null outside 32-127.
const StrokeGlyph* strokeGlyph(const StrokeFont& font, int character);

// How far a character moves the pen: 0 outside 32-127.
float strokeAdvance(const StrokeFont& font, int character);

// Distance between baselines: ascent plus descent, so lines never overlap.
float strokeLineHeight(const StrokeFont& font);

// The width of the widest line of `string` (`length` bytes); a newline starts a new one.
float strokeTextLength(const StrokeFont& font, const unsigned char* string, size_t length);

// Strokes laid out from a pen position, for drawing in one go.
struct StrokeRun {
    std::vector<StrokePoint> points;
    std::vector<int> strips;  // points of each line strip, in order
};

// Appends the glyphs of `length` bytes of text to `run`, the first at the
// pen (`penX`, `penY`), and moves the pen past them: by each glyph's advance,
// and for a newline back to `lineStartX` and down one line height.
void layoutStrokeText(const StrokeFont& font, const unsigned char* text, size_t length, float lineStartX,
                      float& penX, float& penY, StrokeRun& run);

}  // namespace qw
