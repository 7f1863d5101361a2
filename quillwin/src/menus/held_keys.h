// Keys pressed while a menu was open stay the menu's until released, even
// when the menu closed in between, so their releases and repeats do not
// reach the program half-way. Keys are numbered 0-255 (X keycodes, or any
// backend's own numbering within that range).
#pragma once

#include <cstdint>

namespace qw::menus {

class HeldKeys {
public:
    // True when the press is the menu's: it is open, or this is a repeat of
    // a key it took.
    bool takePress(unsigned key, bool menuOpen) {
        if (!menuOpen)
            return has(key);
        bits_[(key >> 3) & 31] |= bit(key);
        return true;
    }
    // True when the release is the menu's. `stillDown`: the release is half
    // of a repeat and the key has not really gone up.
    bool takeRelease(unsigned key, bool menuOpen, bool stillDown) {
        if (!has(key))
            return menuOpen;
        if (!stillDown)
            bits_[(key >> 3) & 31] &= uint8_t(~bit(key));
        return true;
    }
    bool has(unsigned key) const { return bits_[(key >> 3) & 31] & bit(key); }
    // Keeps only the keys that a 256-bit map of keys down says are still down.
    void keepDown(const char (&down)[32]) {
        for (int i = 0; i < 32; ++i)
            bits_[i] &= uint8_t(down[i]);
    }

private:
    static uint8_t bit(unsigned key) { return uint8_t(1u << (key & 7)); }
    uint8_t bits_[32] = {};
};

}  // namespace qw::menus
