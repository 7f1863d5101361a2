/*
 * Builds a pixel format request either from mode bits or from a string of words separated by white
 * space. Each word is split into a name, an operator and a number, the comparison is reduced to a
 * lower bound, and the name selects the field that takes it. A word that cannot be used adds a
 * warning and the rest still count. Words are applied in order, so a later one overwrites what an
 * earlier one set in the same field.
 */
#include "display_string.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include <quillwin/quillwin.h>

#include "quote.h"

namespace qw {

// A mode bit says only that a buffer is wanted, so its minimum is a single bit; multisampling asks
// for 4 samples.
PixelFormatRequest formatFromMode(unsigned mode) {
    PixelFormatRequest f;
    f.mode = mode;
    f.minColorBits = 1;
    f.minAlphaBits = (mode & GLUT_ALPHA) ? 1 : 0;
    f.minDepthBits = (mode & GLUT_DEPTH) ? 1 : 0;
    f.minStencilBits = (mode & GLUT_STENCIL) ? 1 : 0;
    f.minAccumBits = (mode & GLUT_ACCUM) ? 1 : 0;
    f.samples = (mode & GLUT_MULTISAMPLE) ? 4 : 0;
    return f;
}

namespace {

constexpr size_t kMaxDisplayStringWarnings = 20;

struct Criterion {
    std::string name;
    std::string op;   // "", "=", "!=", "<", ">", "<=", ">=", "~"
    int value = -1;   // -1: no number given
};

// Splits "depth>=16" into "depth", ">=" and 16. A bare name succeeds and keeps value at -1;
// "rgba8" (no operator) and "depth=" (no number) fail. After a failure c may be half filled.
bool splitCriterion(const std::string& word, Criterion& c) {
    size_t i = 0;
    while (i < word.size() && std::isalpha(static_cast<unsigned char>(word[i])))
        ++i;
    c.name = word.substr(0, i);
    if (c.name.empty())
        return false;
    size_t opStart = i;
    while (i < word.size() && std::strchr("=!<>~", word[i]))
        ++i;
    c.op = word.substr(opStart, i - opStart);
    if (c.op.empty())
        return i == word.size();
    static const char* ops[] = {"=", "!=", "<", ">", "<=", ">=", "~"};
    bool known = false;
    // The run of operator characters can be any mix, such as "==" or "=<", so it has to match a
    // known operator as a whole.
    for (const char* op : ops)
        known = known || c.op == op;
    if (!known || i == word.size())
        return false;
    char* end = nullptr;
    long v = std::strtol(word.c_str() + i, &end, 10);
    // Refuses trailing text such as "16x". A number too large for long comes back as LONG_MAX and
    // fails the upper limit, so the cast below cannot overflow.
    if (*end != '\0' || v < 0 || v > 1024)
        return false;
    c.value = int(v);
    return true;
}

// The smallest value that satisfies the comparison, for a "minimum bits" field.
int minimumFor(const Criterion& c, int defaultMinimum) {
    if (c.value < 0)
        return defaultMinimum;
    if (c.op == ">")
        return c.value + 1;
    // A minimum cannot express an upper limit, so "stencil<4" becomes 0, while "stencil>4" above
    // becomes 5.
    if (c.op == "<" || c.op == "<=" || c.op == "!=")
        return 0;
    return c.value;  // "=", ">=", "~"
}

}  // namespace

PixelFormatRequest parseDisplayString(const std::string& text, std::vector<std::string>& warnings) {
    PixelFormatRequest f;
    f.mode = 0;
    f.minColorBits = 1;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        Criterion c;
        if (!splitCriterion(word, c)) {
            warnings.push_back("display string: cannot read '" + quoteText(word) + "'");
            continue;
        }
        const std::string& n = c.name;
        if (n == "rgba" || n == "rgb") {
            f.mode &= ~unsigned(GLUT_INDEX);
            // "rgba=8" sets both the colour and the alpha minimum to 8; "rgb=8" leaves alpha as
            // earlier words had it.
            f.minColorBits = minimumFor(c, 1);
            if (n == "rgba") {
                f.mode |= GLUT_ALPHA;
                f.minAlphaBits = minimumFor(c, 1);
            }
        } else if (n == "red" || n == "green" || n == "blue") {
            // The three channels share one minimum, so the last of them in the string decides it.
            f.minColorBits = minimumFor(c, 1);
        } else if (n == "alpha") {
            f.mode |= GLUT_ALPHA;
            f.minAlphaBits = minimumFor(c, 1);
        } else if (n == "acc" || n == "acca") {
            f.mode |= GLUT_ACCUM;
            f.minAccumBits = minimumFor(c, 1);
            if (n == "acca")
                f.mode |= GLUT_ALPHA;
        } else if (n == "depth") {
            f.mode |= GLUT_DEPTH;
            // A bare "depth" asks for at least 12 bits here, against 1 for the GLUT_DEPTH bit in
            // formatFromMode.
            f.minDepthBits = minimumFor(c, 12);
        } else if (n == "stencil") {
            f.mode |= GLUT_STENCIL;
            f.minStencilBits = minimumFor(c, 1);
        } else if (n == "double") {
            f.mode |= GLUT_DOUBLE;
        } else if (n == "single") {
            f.mode &= ~unsigned(GLUT_DOUBLE);
        } else if (n == "samples") {
            f.mode |= GLUT_MULTISAMPLE;
            f.samples = minimumFor(c, 4);
        } else if (n == "stereo") {
            f.mode |= GLUT_STEREO;
        } else if (n == "index") {
            f.mode |= GLUT_INDEX;
        } else if (n == "luminance") {
            f.mode |= GLUT_LUMINANCE;
        } else if (n == "conformant" || n == "slow" || n == "buffer" || n == "num" || n == "xvisual" ||
                   n == "xstaticgray" || n == "xgrayscale" || n == "xstaticcolor" || n == "xpseudocolor" ||
                   n == "xtruecolor" || n == "xdirectcolor") {
            // Accepted; the backend picks among the formats that meet the rest.
        } else {
            warnings.push_back("display string: unknown criterion '" + quoteText(n) + "'");
        }
    }
    // A string of junk words must not flood standard error.
    if (warnings.size() > kMaxDisplayStringWarnings) {
        // Keeps the first 20 and adds a closing line, 21 at most; warnings already in the caller's
        // vector count towards the limit.
        warnings.resize(kMaxDisplayStringWarnings);
        warnings.push_back("display string: further problems in it are not reported");
    }
    return f;
}

}  // namespace qw
