/*
 * Lends each touch key the lowest unused number. A number is marked in used_ exactly while an
 * entry of byKey_ holds it, so both change together.
 */
#include "touch_contacts.h"

namespace qw {

const Contact* ContactNumbers::begin(uint64_t key, int window) {
    if (byKey_.count(key) || byKey_.size() >= MAX_CONTACTS)
        return nullptr;
    // With 0 and 2 held, the next touch gets 1; used_ grows only when it has no gap.
    size_t number = 0;
    while (number < used_.size() && used_[number])
        ++number;
    if (number == used_.size())
        used_.push_back(false);
    used_[number] = true;
    auto [it, inserted] = byKey_.emplace(key, Contact{int(number), window});
    // Map entries do not move, so the pointer lasts until this touch is erased.
    return &it->second;
}

const Contact* ContactNumbers::find(uint64_t key) const {
    auto it = byKey_.find(key);
    return it == byKey_.end() ? nullptr : &it->second;
}

std::optional<Contact> ContactNumbers::end(uint64_t key) {
    auto it = byKey_.find(key);
    if (it == byKey_.end())
        return std::nullopt;
    Contact c = it->second;
    used_[size_t(c.number)] = false;
    byKey_.erase(it);
    return c;
}

void ContactNumbers::forgetWindow(int window) {
    for (auto it = byKey_.begin(); it != byKey_.end();) {
        if (it->second.window == window) {
            used_[size_t(it->second.number)] = false;
            it = byKey_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace qw
