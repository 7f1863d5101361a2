// The Wayland side of the pop-up menus: each level is an xdg_popup placed
// through a positioner against its parent (the program's top-level for the
// first level, the level it opened from for a sub-menu), the first one
// grabbing the seat with the press that opened it. Pictures go through
// wl_shm buffers: a level's first picture maps it, and later ones of the
// same size go to a subsurface over it. The compositor may take a level
// down (popup_done) while a new picture is on its way, and a picture
// committed to a level taken down is a protocol error that ends the
// program; one committed to the subsurface is harmless. A top-level's place on the screen cannot be known, so the
// menus' coordinates are the top-level's own; where the compositor shows a
// level elsewhere than asked, the cascade is told. Layout, drawing and the
// choice rules are in menus/.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include <libdecor.h>

#include "core/menu_model.h"
#include "menus/cascade_popup.h"
#include "menus/held_keys.h"
#include "menus/menu_cascade.h"
#include "platform/backend_makers.h"
#include "wayland_backend.h"
#include "xdg-shell-client-protocol.h"

namespace qw {
namespace wayland {

namespace {

// Where a pointer outside the menu's top-level counts: off every level.
constexpr int kNowhere = INT_MIN / 4;

// One picture in shared memory, freed when the compositor lets go of it (or
// with its surface).
struct ShmPicture {
    wl_buffer* buffer = nullptr;
    void* data = nullptr;
    size_t size = 0;
    std::vector<ShmPicture*>* owner = nullptr;

    ~ShmPicture() {
        if (buffer) wl_buffer_destroy(buffer);
        if (data) munmap(data, size);
        if (owner) std::erase(*owner, this);
    }
};

void pictureReleased(void* data, wl_buffer*) { delete static_cast<ShmPicture*>(data); }
const wl_buffer_listener kBufferListener = {pictureReleased};

// The menus' RGBA as the compositor's ARGB8888 (a 32-bit word, alpha high).
ShmPicture* newPicture(wl_shm* shm, const menus::MenuImage& image) {
    if (!shm || image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != size_t(image.width) * size_t(image.height) * 4)
        return nullptr;
    const size_t size = image.rgba.size();
    const int fd = memfd_create("quillwin-menu", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    auto* p = new ShmPicture;
    if (ftruncate(fd, off_t(size)) == 0) {
        void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (data != MAP_FAILED) {
            p->data = data;
            p->size = size;
            wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int32_t(size));
            p->buffer = wl_shm_pool_create_buffer(pool, 0, image.width, image.height, image.width * 4,
                                                  WL_SHM_FORMAT_ARGB8888);
            wl_shm_pool_destroy(pool);
        }
    }
    close(fd);
    if (!p->buffer) {
        delete p;
        return nullptr;
    }
    auto* out = static_cast<uint32_t*>(p->data);
    const uint8_t* in = image.rgba.data();
    for (size_t i = 0; i < size / 4; ++i, in += 4) {
        // Premultiplied, as the format wants.
        const uint32_t a = in[3];
        auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
        out[i] = a << 24 | pm(in[0]) << 16 | pm(in[1]) << 8 | pm(in[2]);
    }
    wl_buffer_add_listener(p->buffer, &kBufferListener, p);
    return p;
}

}  // namespace

class WaylandMenuPopup;

// One menu level: a wl_surface with the xdg_popup role once shown.
class WaylandPopupSurface final : public menus::PopupSurface {
public:
    WaylandPopupSurface(WaylandMenuPopup& owner, WaylandPopupSurface* parent, int x, int y, int width, int height);
    ~WaylandPopupSurface() override;

    void place(int x, int y, int width, int height) override;
    void show() override;
    // Nobody outside the program can read them here.
    void setLabels(const std::string&) override {}
    void invalidate() override { dirty_ = true; }
    void present(const menus::MenuImage& image) override;

    // The first level's grab, before its first commit maps it.
    bool grab(wl_seat* seat, uint32_t serial);
    bool paintable() const { return dirty_ && configured_; }
    void painted() { dirty_ = false; }
    bool owns(const wl_surface* surface) const { return surface && surface == surface_; }
    int x() const { return x_; }
    int y() const { return y_; }

    // Listener entry points.
    void popupConfigured(int x, int y);
    void surfaceConfigured(uint32_t serial);
    void dismissed();

private:
    xdg_positioner* positioner(int parentWidth, int parentHeight) const;
    void addOverlay();
    void showPicture(wl_surface* on, const ShmPicture& picture, const menus::MenuImage& image);

    WaylandMenuPopup& owner_;
    WaylandPopupSurface* parent_;  // null: the first level, on the top-level
    wl_surface* surface_ = nullptr;
    xdg_surface* xdgSurface_ = nullptr;
    xdg_popup* popup_ = nullptr;
    wl_surface* overlay_ = nullptr;  // later pictures; takes no input, so the pointer is the level's
    wl_subsurface* overlaySubsurface_ = nullptr;
    int mappedWidth_ = 0, mappedHeight_ = 0;  // the size of the level's own picture
    int x_, y_, width_, height_;  // where it shows, in the menus' coordinates
    bool configured_ = false;
    bool dirty_ = true;
    bool committed_ = false;
    std::vector<ShmPicture*> pictures_;  // not yet released by the compositor
};

class WaylandMenuPopup final : public menus::CascadePopup, private menus::PopupHost, private WaylandMenuHooks {
public:
    explicit WaylandMenuPopup(WaylandBackend& backend) : CascadePopup(cascade_), backend_(backend) {
        backend_.setMenuHooks(this);
        backend_.setKeyFilter([this](uint32_t key, uint32_t keysym, bool press) { return takeKey(key, keysym, press); });
    }
    ~WaylandMenuPopup() override {
        cascade_.close();
        backend_.setKeyFilter({});
        backend_.setMenuHooks(nullptr);
    }

private:
    friend class WaylandPopupSurface;

    // --- menus::PopupHost ---
    int screenWidth() const override { return backend_.screenWidth(); }
    int screenHeight() const override { return backend_.screenHeight(); }
    std::unique_ptr<menus::PopupSurface> createSurface(int x, int y, int width, int height) override {
        if (!top_ || !backend_.wmBase() || !backend_.shm() || !backend_.shellSurfaceOf(*top_)) return nullptr;
        // Levels come and go as a stack: a new one opens from the last.
        WaylandPopupSurface* parent = surfaces_.empty() ? nullptr : surfaces_.back();
        return std::make_unique<WaylandPopupSurface>(*this, parent, x, y, width, height);
    }
    bool windowOrigin(NativeWindow* window, int& x, int& y) override {
        WaylandWindow* w = asWayland(window);
        if (!w) return false;
        top_ = w;
        while (top_->parent) top_ = top_->parent;
        backend_.originInToplevel(*w, x, y);
        return true;
    }
    bool grab(menus::PopupSurface& surface) override {
        return static_cast<WaylandPopupSurface&>(surface).grab(backend_.seat(), backend_.lastPressSerial());
    }
    // Destroying the levels ends the grab. The pointer, if on a level over
    // the top-level, is then on the top-level's window there.
    void ungrab() override {
        int x = 0, y = 0;
        unsigned buttons = 0;
        const bool inside = top_ && queryPointer(x, y, buttons) && x >= 0 && y >= 0 && x < top_->width &&
                            y < top_->height;
        if (!inside) {
            backend_.setPointerBehindMenu(0, 0, 0);
            return;
        }
        const int window = windowAt(*top_, x, y);
        backend_.setPointerBehindMenu(window, x, y);
    }

    // The deepest shown window of w's tree at (x, y) in w's coordinates;
    // x and y become that window's.
    static int windowAt(const WaylandWindow& w, int& x, int& y) {
        for (auto it = w.children.rbegin(); it != w.children.rend(); ++it) {
            const WaylandWindow& c = **it;
            if (c.shown && x >= c.x && y >= c.y && x < c.x + c.width && y < c.y + c.height) {
                x -= c.x;
                y -= c.y;
                return windowAt(c, x, y);
            }
        }
        return w.id;
    }
    bool queryPointer(int& x, int& y, unsigned& buttons) override {
        double sx = 0, sy = 0;
        wl_surface* surface = backend_.pointerSurface(sx, sy);
        buttons = unsigned(backend_.buttonsHeld());
        return surface && toMenus(surface, sx, sy, x, y);
    }
    void flush() override { backend_.flush(); }

    // --- WaylandMenuHooks ---
    bool takeMotion(wl_surface* surface, double x, double y) override {
        if (!cascade_.isOpen()) return false;
        int mx = 0, my = 0;
        if (toMenus(surface, x, y, mx, my)) cascade_.pointerMoved(mx, my);
        return true;
    }
    bool takeButton(wl_surface* surface, unsigned button, bool press, double x, double y,
                    std::vector<Event>& out) override {
        if (!cascade_.isOpen()) return false;
        int mx = kNowhere, my = kNowhere;
        toMenus(surface, x, y, mx, my);
        if (press)
            cascade_.buttonPressed(button, mx, my, out);
        else
            cascade_.buttonReleased(button, mx, my, out);
        return true;
    }
    bool menuOpen() const override { return cascade_.isOpen(); }
    bool paintPending() const override {
        return std::any_of(surfaces_.begin(), surfaces_.end(), [](const WaylandPopupSurface* s) { return s->paintable(); });
    }
    void paintPendingLevels() override {
        for (WaylandPopupSurface* s : std::vector<WaylandPopupSurface*>(surfaces_)) {
            if (!s->paintable() || !cascade_.owns(s)) continue;
            s->painted();
            cascade_.paint(*s);
        }
    }

    // Escape and Return are the menu's while it is open, and so is every key
    // pressed then until it is released.
    bool takeKey(uint32_t key, uint32_t keysym, bool press) {
        const bool open = cascade_.isOpen();
        const unsigned slot = key & 0xff;
        if (!(press ? heldKeys_.takePress(slot, open) : heldKeys_.takeRelease(slot, open, false))) return false;
        if (press && open) {
            int x = kNowhere, y = kNowhere;
            unsigned buttons = 0;
            queryPointer(x, y, buttons);
            deliver([&](std::vector<Event>& out) { cascade_.keyPressed(menus::menuKeyOf(keysym), x, y, out); });
        }
        return true;
    }

    // A level the compositor took down: the menu closes as cancelled.
    void surfaceLost() {
        deliver([&](std::vector<Event>& out) { cascade_.surfaceLost(out); });
    }

    template <typename F>
    void deliver(F&& step) {
        std::vector<Event> out;
        step(out);
        for (const Event& e : out) backend_.queueEvent(e);
    }

    // A surface position as the menus count: on a level, from where that
    // level shows; on a window of the menu's top-level, from the top-level's
    // corner. False (and nowhere) elsewhere.
    bool toMenus(wl_surface* surface, double sx, double sy, int& x, int& y) const {
        x = y = kNowhere;
        for (const WaylandPopupSurface* s : surfaces_)
            if (s->owns(surface)) {
                x = s->x() + int(sx);
                y = s->y() + int(sy);
                return true;
            }
        WaylandWindow* w = backend_.findBySurface(surface);
        if (!w) return false;
        const WaylandWindow* top = w;
        while (top->parent) top = top->parent;
        if (top != top_) return false;
        int ox = 0, oy = 0;
        backend_.originInToplevel(*w, ox, oy);
        x = ox + int(sx);
        y = oy + int(sy);
        return true;
    }

    WaylandBackend& backend_;
    WaylandWindow* top_ = nullptr;  // the top-level of the window the menu opened from
    std::vector<WaylandPopupSurface*> surfaces_;  // living ones, first level first
    menus::HeldKeys heldKeys_;
    // Last so that it goes first, while the surfaces' owner is still whole.
    menus::MenuCascade cascade_{*this};
};

namespace {

WaylandPopupSurface* self(void* data) { return static_cast<WaylandPopupSurface*>(data); }

void popupConfigure(void* data, xdg_popup*, int32_t x, int32_t y, int32_t, int32_t) {
    self(data)->popupConfigured(x, y);
}
void popupDone(void* data, xdg_popup*) { self(data)->dismissed(); }
const xdg_popup_listener kPopupListener = {.configure = popupConfigure, .popup_done = popupDone, .repositioned = nullptr};

void surfaceConfigure(void* data, xdg_surface*, uint32_t serial) { self(data)->surfaceConfigured(serial); }
const xdg_surface_listener kSurfaceListener = {surfaceConfigure};

}  // namespace

WaylandPopupSurface::WaylandPopupSurface(WaylandMenuPopup& owner, WaylandPopupSurface* parent, int x, int y,
                                         int width, int height)
    : owner_(owner), parent_(parent), x_(x), y_(y), width_(std::max(1, width)), height_(std::max(1, height)) {
    owner_.surfaces_.push_back(this);
}

WaylandPopupSurface::~WaylandPopupSurface() {
    std::erase(owner_.surfaces_, this);
    for (ShmPicture* p : std::vector<ShmPicture*>(pictures_)) delete p;
    if (overlaySubsurface_) wl_subsurface_destroy(overlaySubsurface_);
    if (overlay_) wl_surface_destroy(overlay_);
    if (popup_) xdg_popup_destroy(popup_);
    if (xdgSurface_) xdg_surface_destroy(xdgSurface_);
    if (surface_) wl_surface_destroy(surface_);
}

// xdg_wm_base version 2 cannot move a shown pop-up: a level keeps its
// place, takes its new size, and the cascade is told where it stays.
void WaylandPopupSurface::place(int, int, int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    dirty_ = true;
    owner_.cascade_.levelPlaced(*this, x_, y_);
}

// The anchor is a point inside the parent (a positioner's anchor must lie
// within it), the offset what remains; a sub-menu's anchor is its parent's
// row, so that a flip puts it on the row's other side.
xdg_positioner* WaylandPopupSurface::positioner(int parentWidth, int parentHeight) const {
    xdg_positioner* p = xdg_wm_base_create_positioner(owner_.backend_.wmBase());
    xdg_positioner_set_size(p, width_, height_);
    const int relX = parent_ ? x_ - parent_->x_ : x_;
    const int relY = parent_ ? y_ - parent_->y_ : y_;
    const int w = std::max(1, parentWidth), h = std::max(1, parentHeight);
    const int ay = std::clamp(relY, 0, h - 1);
    uint32_t adjust = XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X | XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y;
    if (!parent_) {
        const int ax = std::clamp(relX, 0, w - 1);
        xdg_positioner_set_anchor_rect(p, ax, ay, 1, 1);
        xdg_positioner_set_anchor(p, XDG_POSITIONER_ANCHOR_TOP_LEFT);
        xdg_positioner_set_gravity(p, XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT);
        xdg_positioner_set_offset(p, relX - ax, relY - ay);
    } else if (relX >= 0) {
        // On the right: the level's left edge at the row's right end.
        const int right = std::clamp(relX, 1, w);
        xdg_positioner_set_anchor_rect(p, 0, ay, right, 1);
        xdg_positioner_set_anchor(p, XDG_POSITIONER_ANCHOR_TOP_RIGHT);
        xdg_positioner_set_gravity(p, XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT);
        xdg_positioner_set_offset(p, relX - right, relY - ay);
        adjust |= XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_X;
    } else {
        // On the left: its right edge at the row's left end.
        const int left = std::clamp(relX + width_, 0, w - 1);
        xdg_positioner_set_anchor_rect(p, left, ay, w - left, 1);
        xdg_positioner_set_anchor(p, XDG_POSITIONER_ANCHOR_TOP_LEFT);
        xdg_positioner_set_gravity(p, XDG_POSITIONER_GRAVITY_BOTTOM_LEFT);
        xdg_positioner_set_offset(p, relX + width_ - left, relY - ay);
        adjust |= XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_X;
    }
    xdg_positioner_set_constraint_adjustment(p, adjust);
    return p;
}

void WaylandPopupSurface::show() {
    if (surface_) return;
    WaylandBackend& b = owner_.backend_;
    xdg_surface* parentShell = parent_ ? parent_->xdgSurface_ : b.shellSurfaceOf(*owner_.top_);
    if (!parentShell || !b.compositor()) return;
    surface_ = wl_compositor_create_surface(b.compositor());
    xdgSurface_ = xdg_wm_base_get_xdg_surface(b.wmBase(), surface_);
    xdg_surface_add_listener(xdgSurface_, &kSurfaceListener, this);
    xdg_positioner* p = parent_ ? positioner(parent_->width_, parent_->height_)
                                : positioner(owner_.top_->width, owner_.top_->height);
    popup_ = xdg_surface_get_popup(xdgSurface_, parentShell, p);
    xdg_positioner_destroy(p);
    xdg_popup_add_listener(popup_, &kPopupListener, this);
    addOverlay();
    // The first level commits once it has grabbed; sub-menus at once.
    if (parent_) {
        wl_surface_commit(surface_);
        committed_ = true;
    }
}

bool WaylandPopupSurface::grab(wl_seat* seat, uint32_t serial) {
    if (!popup_) return false;
    if (seat && !committed_) xdg_popup_grab(popup_, seat, serial);
    if (!committed_) wl_surface_commit(surface_);
    committed_ = true;
    return seat != nullptr;
}

// Where the compositor put the level, from its parent's corner.
void WaylandPopupSurface::popupConfigured(int x, int y) {
    const int nx = parent_ ? parent_->x_ + x : x;
    const int ny = parent_ ? parent_->y_ + y : y;
    if (nx == x_ && ny == y_) return;
    x_ = nx;
    y_ = ny;
    owner_.cascade_.levelPlaced(*this, x_, y_);
}

void WaylandPopupSurface::surfaceConfigured(uint32_t serial) {
    xdg_surface_ack_configure(xdgSurface_, serial);
    configured_ = true;
    dirty_ = true;
}

void WaylandPopupSurface::dismissed() {
    configured_ = false;
    owner_.surfaceLost();
}

// Desynchronised, so its pictures show without a commit of the level; made
// before the level's first commit, which adds it.
void WaylandPopupSurface::addOverlay() {
    WaylandBackend& b = owner_.backend_;
    if (!b.subcompositor()) return;
    overlay_ = wl_compositor_create_surface(b.compositor());
    overlaySubsurface_ = wl_subcompositor_get_subsurface(b.subcompositor(), overlay_, surface_);
    wl_subsurface_set_position(overlaySubsurface_, 0, 0);
    wl_subsurface_set_desync(overlaySubsurface_);
    wl_region* none = wl_compositor_create_region(b.compositor());
    wl_surface_set_input_region(overlay_, none);
    wl_region_destroy(none);
}

void WaylandPopupSurface::showPicture(wl_surface* on, const ShmPicture& picture, const menus::MenuImage& image) {
    wl_surface_attach(on, picture.buffer, 0, 0);
    wl_surface_damage(on, 0, 0, image.width, image.height);
    wl_surface_commit(on);
}

void WaylandPopupSurface::present(const menus::MenuImage& image) {
    if (!surface_ || !configured_) return;
    ShmPicture* picture = newPicture(owner_.backend_.shm(), image);
    if (!picture) return;
    picture->owner = &pictures_;
    pictures_.push_back(picture);
    if (overlay_ && image.width == mappedWidth_ && image.height == mappedHeight_) {
        showPicture(overlay_, *picture, image);
        return;
    }
    // The first picture, or a new size: the level's own, and the overlay's
    // older one goes.
    showPicture(surface_, *picture, image);
    mappedWidth_ = image.width;
    mappedHeight_ = image.height;
    if (overlay_) {
        wl_surface_attach(overlay_, nullptr, 0, 0);
        wl_surface_commit(overlay_);
    }
}

// --- the backend's side ---

xdg_surface* WaylandBackend::shellSurfaceOf(WaylandWindow& w) {
    WaylandWindow* top = &w;
    while (top->parent) top = top->parent;
    if (top->frame) return libdecor_frame_get_xdg_surface(top->frame);
    return top->configured ? top->xdgSurface : nullptr;
}

void WaylandBackend::originInToplevel(const WaylandWindow& w, int& x, int& y) const {
    x = y = 0;
    for (const WaylandWindow* v = &w; v->parent; v = v->parent) {
        x += v->x;
        y += v->y;
    }
}

}  // namespace wayland

std::unique_ptr<MenuPopup> makeWaylandMenuPopup() {
    auto* b = dynamic_cast<wayland::WaylandBackend*>(&backend());
    if (!b) return nullptr;
    return std::make_unique<wayland::WaylandMenuPopup>(*b);
}

}  // namespace qw
