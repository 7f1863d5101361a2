// Accumulation buffers: the GL calls the public header routes here. Only in
// a window whose accumulation buffer is emulated do they differ from GL's.
#include <quillwin/quillwin.h>

#include "core/accum_emulation.h"
#include "core/backend.h"
#include "core/dispatch.h"
#include "core/state.h"

using namespace qw;

namespace {

// The emulation of the window whose context is current, sized as it is now.
AccumEmulation* currentAccumEmulation() {
    if (accumEmulationCount() == 0)
        return nullptr;
    Window* w = findWindow(contextWindow());
    if (!w || !w->accumEmulation)
        return nullptr;
    w->accumEmulation->resize(w->width, w->height);
    return w->accumEmulation.get();
}

bool isAccumBitsQuery(GLenum pname) {
    return pname == GL_ACCUM_RED_BITS || pname == GL_ACCUM_GREEN_BITS || pname == GL_ACCUM_BLUE_BITS ||
           pname == GL_ACCUM_ALPHA_BITS;
}

// An accumulation-bits query in such a window answers the emulated
// buffer's bits; everything else is GL's.
template <typename T>
void routedGet(void (*get)(GLenum, T*), GLenum pname, T* params, T emulatedBits) {
    if (params && isAccumBitsQuery(pname) && currentAccumEmulation())
        *params = emulatedBits;
    else
        get(pname, params);
}

constexpr GLbitfield kClearBits = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT |
                                  GL_ACCUM_BUFFER_BIT;

}  // namespace

extern "C" {

QW_API void qwAccum(GLenum op, GLfloat value) {
    if (AccumEmulation* e = currentAccumEmulation())
        e->operate(op, value);
    else
        glAccum(op, value);
}

QW_API void qwClear(GLbitfield mask) {
    // A mask GL rejects clears nothing, the emulated buffer included.
    if ((mask & GL_ACCUM_BUFFER_BIT) && !(mask & ~kClearBits)) {
        AccumEmulation* e = currentAccumEmulation();
        if (e && e->available()) {
            e->clear();
            mask &= ~GLbitfield(GL_ACCUM_BUFFER_BIT);
            if (!mask)
                return;
        }
    }
    glClear(mask);
}

QW_API void qwGetIntegerv(GLenum pname, GLint* params) {
    routedGet(glGetIntegerv, pname, params, GLint(kEmulatedAccumBits));
}
QW_API void qwGetFloatv(GLenum pname, GLfloat* params) {
    routedGet(glGetFloatv, pname, params, GLfloat(kEmulatedAccumBits));
}
QW_API void qwGetDoublev(GLenum pname, GLdouble* params) {
    routedGet(glGetDoublev, pname, params, GLdouble(kEmulatedAccumBits));
}
QW_API void qwGetBooleanv(GLenum pname, GLboolean* params) {
    routedGet(glGetBooleanv, pname, params, GLboolean(GL_TRUE));
}

}  // extern "C"
