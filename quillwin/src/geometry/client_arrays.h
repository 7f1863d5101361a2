// Drawing from client memory without disturbing the program's arrays.
#pragma once

#include "geometry/context_gl.h"

namespace qw {

// For its lifetime: vertex array object 0, no array or element buffer bound,
// every fixed-function and generic array disabled, so that only the arrays
// the toolkit then points and enables are read. Puts all of it back after.
class ClientArraysScope {
public:
    explicit ClientArraysScope(const ContextGl& gl);
    ~ClientArraysScope();
    ClientArraysScope(const ClientArraysScope&) = delete;
    ClientArraysScope& operator=(const ClientArraysScope&) = delete;

private:
    const ContextGl& gl_;
    GLint arrayBuffer_ = 0, elementBuffer_ = 0, vertexArray_ = 0;
};

}  // namespace qw
