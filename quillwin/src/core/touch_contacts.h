// Small contact numbers for touches. Touch sources name their touches with
// large ids that are never reused; programs see the smallest number from 0
// that no other touch holds, free again when its touch ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace qw {

struct Contact {
    int number = 0;
    int window = 0;  // toolkit window the touch began in; it stays there
};

class ContactNumbers {
public:
    // More touches at once than any screen reports; a flood beyond is dropped.
    static constexpr size_t MAX_CONTACTS = 1024;

    // Gives key the smallest free number for a touch that began in window.
    // Null when key already holds a number or no number is left.
    const Contact* begin(uint64_t key, int window);
    // The contact key holds, or null.
    const Contact* find(uint64_t key) const;
    // Frees key's number and returns what it held.
    std::optional<Contact> end(uint64_t key);
    // Frees the numbers of every touch in window (the window went away).
    void forgetWindow(int window);
    size_t size() const { return byKey_.size(); }

private:
    std::map<uint64_t, Contact> byKey_;
    std::vector<bool> used_;  // by number
};

}  // namespace qw
