/*
 * Writes and reads the one-line text orders that carry a display setup or a key-repeat setting.
 * setupOrder and repeatOrder produce lines, and applyRestoreOrder splits a line into words, checks
 * them and updates the orders kept by its caller. parseSetup and setupOrder must agree on the
 * order of the fields, so a change to one needs the same change in the other.
 */
#include "restore_orders.h"

#include <charconv>
#include <vector>

namespace qw {

namespace {

// X resource ids have 29 bits; sizes and places are X's 16-bit coordinates.
constexpr unsigned long kMaxXid = 0x1fffffff;

// The views point into line and are valid only as long as its buffer. Runs of spaces give no empty
// words; no other character separates.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        size_t end = line.find(' ', i);
        if (end == std::string_view::npos)
            end = line.size();
        out.push_back(line.substr(i, end - i));
        i = end;
    }
    return out;
}

// Accepts a word only if all of it is a number in low..high, so "12x" and "+5" fail. from_chars
// also reports overflow. out is unchanged on failure.
template <typename T>
bool number(std::string_view word, T low, T high, T& out) {
    T v{};
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || end != word.data() + word.size() || v < low || v > high)
        return false;
    out = v;
    return true;
}

bool parseSetup(const std::vector<std::string_view>& w, DisplaySetup& d) {
    constexpr size_t kFixed = 11;  // "mode" and ten numbers before the outputs
    size_t n = 0;
    // The test order matters: the size check guards w[10], and n must be read before the total is
    // compared. With n = 2 the line needs exactly 13 words.
    if (w.size() < kFixed || !number(w[10], size_t(0), kMaxRestoreOutputs, n) || w.size() != kFixed + n)
        return false;
    // The CRTC and each output must be nonzero, while a mode of 0 is accepted.
    bool ok = number(w[1], 1ul, kMaxXid, d.crtc) && number(w[2], 0ul, kMaxXid, d.mode) &&
              number(w[3], -32768, 32767, d.x) && number(w[4], -32768, 32767, d.y) &&
              number(w[5], 1, 0x3f, d.rotation) && number(w[6], 0, 32767, d.screenWidth) &&
              number(w[7], 0, 32767, d.screenHeight) && number(w[8], 0, 1 << 20, d.screenWidthMM) &&
              number(w[9], 0, 1 << 20, d.screenHeightMM);
    // n has been checked against the output limit by now, so the line cannot force a large
    // allocation.
    d.outputs.assign(n, 0);
    for (size_t i = 0; ok && i < n; ++i)
        ok = number(w[kFixed + i], 1ul, kMaxXid, d.outputs[i]);
    return ok;
}

}  // namespace

std::string setupOrder(const std::optional<DisplaySetup>& setup) {
    if (!setup)
        return "mode none\n";
    const DisplaySetup& d = *setup;
    // One output gives 12 words, such as "mode 63 70 0 0 1 1920 1080 508 286 1 66": the count 1
    // stands just before the output it counts.
    std::string s = "mode " + std::to_string(d.crtc) + ' ' + std::to_string(d.mode) + ' ' + std::to_string(d.x) +
                    ' ' + std::to_string(d.y) + ' ' + std::to_string(d.rotation) + ' ' +
                    std::to_string(d.screenWidth) + ' ' + std::to_string(d.screenHeight) + ' ' +
                    std::to_string(d.screenWidthMM) + ' ' + std::to_string(d.screenHeightMM) + ' ' +
                    std::to_string(d.outputs.size());
    for (unsigned long o : d.outputs)
        s += ' ' + std::to_string(o);
    return s + '\n';
}

std::string repeatOrder(std::optional<bool> repeatOn) {
    return !repeatOn ? "repeat none\n" : *repeatOn ? "repeat on\n" : "repeat off\n";
}

// The sender's newline must be stripped first; left on, it would stay in the last word and the
// line would be refused.
bool applyRestoreOrder(std::string_view line, RestoreOrders& orders) {
    // Bounds the work before the line is split.
    if (line.size() > kMaxRestoreOrderLength)
        return false;
    std::vector<std::string_view> w = words(line);
    if (w.size() == 2 && w[0] == "repeat") {
        // "none" clears the stored setting, which differs from "off": that one is a value to put
        // back.
        if (w[1] == "none")
            orders.repeatOn.reset();
        else if (w[1] == "on" || w[1] == "off")
            orders.repeatOn = w[1] == "on";
        else
            return false;
        return true;
    }
    if (w.empty() || w[0] != "mode")
        return false;
    if (w.size() == 2 && w[1] == "none") {
        orders.setup.reset();
        return true;
    }
    // Parsed into a local, because parseSetup may fail with some fields already filled; orders
    // changes only after the whole line has passed.
    DisplaySetup d;
    if (!parseSetup(w, d))
        return false;
    orders.setup = std::move(d);
    return true;
}

}  // namespace qw
