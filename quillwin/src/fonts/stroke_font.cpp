// Stroke font handles, metrics and layout.
#include "stroke_font.h"

#include <algorithm>
#include <quillwin/quillwin.h>

namespace qw {

namespace {

// Both fonts share one glyph table and differ just in the mono flag, which changes spacing but not
// shapes.
const StrokeFont kRoman = {&strokeRomanGlyphs, false};
const StrokeFont kMonoRoman = {&strokeRomanGlyphs, true};

// Where a glyph's left bound sits in its cell.
float glyphOffset(const StrokeFont& font, const StrokeGlyph& g) {
    // The cell is about 104.76 wide, so a glyph of width 84.76 starts 10 units in, and one of
    // width 114.76 starts 5 units left of the cell.
    return font.mono ? (kStrokeMonoWidth - g.width) / 2 : 0.0f;
}

}  // namespace

const StrokeFont* strokeFontFromHandle(const void* handle) {
    if (handle == GLUT_STROKE_ROMAN) return &kRoman;
    if (handle == GLUT_STROKE_MONO_ROMAN) return &kMonoRoman;
    return nullptr;
}

const StrokeGlyph* strokeGlyph(const StrokeFont& font, int character) {
    if (character < kStrokeFirstChar || character > kStrokeLastChar)
        return nullptr;
    // Character 32 is entry 0 and 127 is entry 95.
    return font.data->glyphs[character - kStrokeFirstChar];
}

float strokeAdvance(const StrokeFont& font, int character) {
    const StrokeGlyph* g = strokeGlyph(font, character);
    if (!g)
        return 0.0f;
    return font.mono ? kStrokeMonoWidth : g->width;
}

float strokeLineHeight(const StrokeFont& font) { return font.data->ascent + font.data->descent; }

float strokeTextLength(const StrokeFont& font, const unsigned char* string, size_t length) {
    float longest = 0, line = 0;
    for (size_t i = 0; i < length; ++i) {
        if (string[i] == '\n') {
            longest = std::max(longest, line);
            line = 0;
        } else {
            line += strokeAdvance(font, string[i]);
        }
    }
    // The last line has no newline to close it, so it is compared here; empty text gives 0.
    return std::max(longest, line);
}

void layoutStrokeText(const StrokeFont& font, const unsigned char* text, size_t length, float lineStartX,
                      float& penX, float& penY, StrokeRun& run) {
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\n') {
            penX = lineStartX;
            penY -= strokeLineHeight(font);
            continue;
        }
        const StrokeGlyph* g = strokeGlyph(font, text[i]);
        if (!g)
            continue;
        const float x0 = penX + glyphOffset(font, *g);
        // p is not reset between strokes: the points lie end to end, so strokeLengths must add up
        // to exactly the glyph's points.
        const StrokePoint* p = g->points;
        for (int s = 0; s < g->strokeCount; ++s) {
            const int n = g->strokeLengths[s];
            for (int k = 0; k < n; ++k, ++p)
                run.points.push_back({x0 + p->x, penY + p->y});
            // Strips hold lengths, not offsets: a strip starts at the sum of the lengths before
            // it, so points and strips must be appended in step.
            run.strips.push_back(n);
        }
        // The pen moves even for a glyph with no strokes.
        penX += strokeAdvance(font, text[i]);
    }
}

}  // namespace qw
