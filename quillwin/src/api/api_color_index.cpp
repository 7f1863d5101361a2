// Colour-index windows: the colour map calls, and the GL calls the public
// header routes here (material colour indexes, the current and the clear
// index, bitmaps, index images and pixel copies). Outside a colour-index
// window those go straight to GL.
#include <cmath>

#include <quillwin/quillwin.h>

#include "api/api_checks.h"
#include "core/dispatch.h"
#include "core/index_emulation.h"

using namespace qw;

namespace {

// The emulation of the current window, made current; null after a warning.
IndexEmulation* requireIndexWindow(const char* what, Window*& w) {
    // `w` is set before the emulation is checked, so it can be non-null when the result is null.
    // Callers must test the returned pointer, not `w`.
    w = requireWindow(what);
    if (!w)
        return nullptr;
    if (!w->indexEmulation) {
        warning("%s: window %d is not a colour-index window", what, w->id);
        return nullptr;
    }
    // Done last, so a refused call leaves the current context alone, and before returning, so that
    // GL work the caller does through the emulation reaches this window.
    makeWindowCurrent(*w);
    return w->indexEmulation.get();
}

}  // namespace

extern "C" {

QW_API void glutSetColor(int index, GLfloat red, GLfloat green, GLfloat blue) {
    Window* w = nullptr;
    IndexEmulation* e = requireIndexWindow("glutSetColor", w);
    if (!e)
        return;
    // The map is changed first and uploaded after; an index it refuses uploads nothing.
    if (!e->colormap().set(index, red, green, blue)) {
        warning("glutSetColor: index %d is outside 0..%d", index, kColormapSize - 1);
        return;
    }
    e->uploadEntry(index);
}

QW_API GLfloat glutGetColor(int index, int component) {
    Window* w = nullptr;
    IndexEmulation* e = requireIndexWindow("glutGetColor", w);
    if (!e)
        return -1.0f;
    // A negative value means failure, as does the -1 returned above when there is no colour-index
    // window, so a program can test for both with `< 0`.
    float v = e->colormap().get(index, component);
    if (v < 0)
        warning("glutGetColor: no component %d of index %d (indexes 0..%d, components 0..2)", component, index,
                kColormapSize - 1);
    return v;
}

QW_API void glutCopyColormap(int window) {
    Window* w = nullptr;
    IndexEmulation* e = requireIndexWindow("glutCopyColormap", w);
    if (!e)
        return;
    // The source is looked up by its number and need not be current; the copy goes into the
    // current window.
    Window* from = findWindow(window);
    if (!from || !from->indexEmulation) {
        warning("glutCopyColormap: window %d is not a colour-index window", window);
        return;
    }
    if (from == w)
        return;
    e->colormap() = from->indexEmulation->colormap();
    // The whole map was replaced, so one uploadEntry, as in glutSetColor, would not be enough.
    e->uploadAll();
}

// --- the GL calls routed here by the header ---

QW_API void qwMaterialfv(GLenum face, GLenum pname, const GLfloat* params) {
    // The routed GL calls choose quietly: having no emulation is normal here and leads to plain
    // GL, with no warning as in requireIndexWindow.
    IndexEmulation* e = currentIndexEmulation();
    if (!e) {
        glMaterialfv(face, pname, params);
        return;
    }
    switch (pname) {
    case GL_COLOR_INDEXES:
        // GL_FRONT and GL_FRONT_AND_BACK both set the indexes; GL_BACK alone is dropped.
        if (params && face != GL_BACK)  // one set of indexes, the front's
            e->setMaterialIndexes(params[0], params[1], params[2]);
        return;
    case GL_SHININESS:
        glMaterialfv(face, pname, params);
        return;
    default:
        return;  // RGBA material colours mean nothing here
    }
}

QW_API void qwMaterialiv(GLenum face, GLenum pname, const GLint* params) {
    IndexEmulation* e = currentIndexEmulation();
    // Same outcome as qwMaterialfv, arranged differently: shininess shares the plain GL path, and
    // whatever is neither shininess nor colour indexes is ignored.
    if (!e || pname == GL_SHININESS) {
        glMaterialiv(face, pname, params);
        return;
    }
    // Indexes convert by value, so 3 becomes 3.0, without the scaling GL applies to integer
    // colours.
    if (pname == GL_COLOR_INDEXES && params && face != GL_BACK)
        e->setMaterialIndexes(GLfloat(params[0]), GLfloat(params[1]), GLfloat(params[2]));
}

QW_API void qwIndexf(GLfloat c) {
    if (IndexEmulation* e = currentIndexEmulation())
        e->setIndex(c);
    else
        glIndexf(c);
}
// The other types all funnel into qwIndexf, which alone picks between emulation and GL.
QW_API void qwIndexd(GLdouble c) { qwIndexf(GLfloat(c)); }
QW_API void qwIndexi(GLint c) { qwIndexf(GLfloat(c)); }
QW_API void qwIndexs(GLshort c) { qwIndexf(GLfloat(c)); }
QW_API void qwIndexub(GLubyte c) { qwIndexf(GLfloat(c)); }
QW_API void qwIndexfv(const GLfloat* c) { qwIndexf(c[0]); }
QW_API void qwIndexdv(const GLdouble* c) { qwIndexf(GLfloat(c[0])); }
QW_API void qwIndexiv(const GLint* c) { qwIndexf(GLfloat(c[0])); }
QW_API void qwIndexsv(const GLshort* c) { qwIndexf(GLfloat(c[0])); }
QW_API void qwIndexubv(const GLubyte* c) { qwIndexf(GLfloat(c[0])); }

QW_API void qwClearIndex(GLfloat c) {
    if (IndexEmulation* e = currentIndexEmulation())
        e->setClearIndex(c);
    else
        glClearIndex(c);
}

QW_API void qwBitmap(GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig, GLfloat xmove, GLfloat ymove,
                     const GLubyte* bitmap) {
    // The scope lasts until the function returns, so glBitmap has to run while it is alive.
    RasterScope scope(RasterSource::RasterIndex);
    glBitmap(width, height, xorig, yorig, xmove, ymove, bitmap);
}

QW_API void qwDrawPixels(GLsizei width, GLsizei height, GLenum format, GLenum type, const void* pixels) {
    IndexEmulation* e = currentIndexEmulation();
    // Other formats go to GL even in a colour-index window.
    if (e && format == GL_COLOR_INDEX)
        e->drawIndexImage(width, height, type, pixels);
    else
        glDrawPixels(width, height, format, type, pixels);
}

QW_API void qwCopyPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum type) {
    IndexEmulation* e = currentIndexEmulation();
    // Depth and stencil copies still go to GL; only colour copies are taken over.
    if (e && type == GL_COLOR)
        e->copyColours(x, y, width, height);
    else
        glCopyPixels(x, y, width, height, type);
}

}  // extern "C"
