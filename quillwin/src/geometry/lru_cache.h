// A map bounded by total bytes and entry count that drops the least
// recently used entries first.
#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <utility>

namespace qw {

template <class Key, class Value>
class LruCache {
public:
    LruCache(size_t maxBytes, size_t maxEntries) : maxBytes_(maxBytes), maxEntries_(maxEntries) {}

    // The entry, now the most recently used, or null.
    Value* find(const Key& key) {
        auto it = index_.find(key);
        if (it == index_.end())
            return nullptr;
        order_.splice(order_.begin(), order_, it->second);
        return &it->second->value;
    }

    // Whether an entry of this size may be kept at all.
    bool fits(size_t bytes) const { return bytes <= maxBytes_ && maxEntries_ > 0; }

    // Inserts (the key must be absent and the entry must fit), first dropping
    // old entries through drop(value) until the new one fits.
    template <class Drop>
    Value& insert(const Key& key, Value value, size_t bytes, Drop drop) {
        while (!order_.empty() && (bytes_ + bytes > maxBytes_ || order_.size() + 1 > maxEntries_))
            dropOldest(drop);
        order_.push_front(Entry{key, std::move(value), bytes});
        index_[key] = order_.begin();
        bytes_ += bytes;
        return order_.front().value;
    }

    template <class Drop>
    void clear(Drop drop) {
        while (!order_.empty())
            dropOldest(drop);
    }

    size_t bytes() const { return bytes_; }
    size_t size() const { return order_.size(); }

private:
    struct Entry {
        Key key;
        Value value;
        size_t bytes;
    };

    template <class Drop>
    void dropOldest(Drop drop) {
        Entry& e = order_.back();
        drop(e.value);
        bytes_ -= e.bytes;
        index_.erase(e.key);
        order_.pop_back();
    }

    size_t maxBytes_, maxEntries_;
    size_t bytes_ = 0;
    std::list<Entry> order_;
    std::map<Key, typename std::list<Entry>::iterator> index_;
};

}  // namespace qw
