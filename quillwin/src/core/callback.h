// A registered callback: either the plain form or the user-data form, never both.
#pragma once

namespace qw {

template <class... A>
struct Callback {
    void (*plain)(A...) = nullptr;
    void (*ucall)(A..., void*) = nullptr;
    void* data = nullptr;

    void setPlain(void (*fn)(A...)) {
        plain = fn;
        ucall = nullptr;
        data = nullptr;
    }
    void setUcall(void (*fn)(A..., void*), void* userData) {
        plain = nullptr;
        ucall = fn;
        data = fn ? userData : nullptr;
    }
    void clear() { *this = Callback{}; }
    explicit operator bool() const { return plain != nullptr || ucall != nullptr; }
    void operator()(A... args) const {
        if (plain)
            plain(args...);
        else if (ucall)
            ucall(args..., data);
    }
};

}  // namespace qw
