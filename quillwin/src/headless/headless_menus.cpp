// The headless side of the pop-up menus: each menu level is a pop-up of the
// virtual screen, above every window, and while a menu is open the screen's
// input goes to it as X's grab would send it. Layout, drawing and the
// choice rules are in menus/.
#include <algorithm>
#include <memory>
#include <vector>

#include "core/menu_model.h"
#include "headless_backend.h"
#include "menus/cascade_popup.h"
#include "menus/held_keys.h"
#include "menus/menu_cascade.h"
#include "platform/backend_makers.h"

namespace qw {
namespace headless {

namespace {

constexpr size_t kKeySlots = 256;  // what HeldKeys numbers

}  // namespace

class HeadlessMenuPopup;

// One menu level on the screen.
class HeadlessPopupSurface final : public menus::PopupSurface {
public:
    HeadlessPopupSurface(HeadlessMenuPopup& owner, int x, int y, int width, int height);
    ~HeadlessPopupSurface() override;

    void place(int x, int y, int width, int height) override {
        popup_.x = x;
        popup_.y = y;
        popup_.width = width;
        popup_.height = height;
        dirty_ = true;
    }
    void show() override;
    // Nobody else is on this screen to read them.
    void setLabels(const std::string&) override {}
    void invalidate() override { dirty_ = true; }
    void present(const menus::MenuImage& image) override {
        popup_.picture = image.rgba;
        popup_.pictureW = image.width;
        popup_.pictureH = image.height;
    }

    bool dirty() const { return dirty_; }
    void painted() { dirty_ = false; }

private:
    HeadlessMenuPopup& owner_;
    HeadlessPopup popup_;
    bool dirty_ = true;
};

class HeadlessMenuPopup final : public menus::CascadePopup, private menus::PopupHost, private HeadlessMenuHooks {
public:
    explicit HeadlessMenuPopup(HeadlessBackend& backend) : CascadePopup(cascade_), backend_(backend) {
        backend_.setMenuHooks(this);
    }
    ~HeadlessMenuPopup() override {
        cascade_.close();
        backend_.setMenuHooks(nullptr);
    }

private:
    friend class HeadlessPopupSurface;

    // --- menus::PopupHost ---
    int screenWidth() const override { return backend_.screenWidth(); }
    int screenHeight() const override { return backend_.screenHeight(); }
    std::unique_ptr<menus::PopupSurface> createSurface(int x, int y, int width, int height) override {
        return std::make_unique<HeadlessPopupSurface>(*this, x, y, width, height);
    }
    bool windowOrigin(NativeWindow* window, int& x, int& y) override { return backend_.windowOrigin(window, x, y); }
    // The screen routes everything to the menu while it is open.
    bool grab(menus::PopupSurface&) override { return true; }
    void ungrab() override { backend_.pointerReleasedByMenu(); }
    bool queryPointer(int& x, int& y, unsigned& buttons) override {
        backend_.pointerState(x, y, buttons);
        return true;
    }
    void flush() override {}

    // --- HeadlessMenuHooks ---
    bool takeMotion(int x, int y) override {
        if (!cascade_.isOpen()) return false;
        cascade_.pointerMoved(x, y);
        return true;
    }
    bool takeButton(unsigned button, bool press, int x, int y, std::vector<Event>& out) override {
        if (!cascade_.isOpen()) return false;
        if (press)
            cascade_.buttonPressed(button, x, y, out);
        else
            cascade_.buttonReleased(button, x, y, out);
        return true;
    }
    bool takeKey(unsigned long keysym, bool press, int x, int y, std::vector<Event>& out) override {
        const unsigned slot = keySlot(keysym);
        const bool open = cascade_.isOpen();
        // Keys here never repeat as a release and a press.
        if (!(press ? heldKeys_.takePress(slot, open) : heldKeys_.takeRelease(slot, open, false))) return false;
        if (press && open) cascade_.keyPressed(menus::menuKeyOf(keysym), x, y, out);
        return true;
    }
    bool paintPending() const override {
        return std::any_of(surfaces_.begin(), surfaces_.end(), [](const HeadlessPopupSurface* s) { return s->dirty(); });
    }
    void paintPendingLevels() override {
        for (HeadlessPopupSurface* s : std::vector<HeadlessPopupSurface*>(surfaces_)) {
            if (!s->dirty()) continue;
            s->painted();
            cascade_.paint(*s);
        }
    }

    // Keysyms numbered for HeldKeys: a keysym keeps its number while the menu
    // holds it; a new one takes a number nobody holds (with all 256 held,
    // the last is shared).
    unsigned keySlot(unsigned long keysym) {
        for (size_t i = 0; i < keySlots_.size(); ++i)
            if (keySlots_[i] == keysym) return unsigned(i);
        for (size_t i = 0; i < keySlots_.size(); ++i)
            if (!heldKeys_.has(unsigned(i))) {
                keySlots_[i] = keysym;
                return unsigned(i);
            }
        if (keySlots_.size() < kKeySlots) keySlots_.push_back(keysym);
        return unsigned(keySlots_.size() - 1);
    }

    HeadlessBackend& backend_;
    std::vector<HeadlessPopupSurface*> surfaces_;  // living ones, all the cascade's
    std::vector<unsigned long> keySlots_;
    menus::HeldKeys heldKeys_;
    // Last so that it goes first, while the surfaces' owner is still whole.
    menus::MenuCascade cascade_{*this};
};

HeadlessPopupSurface::HeadlessPopupSurface(HeadlessMenuPopup& owner, int x, int y, int width, int height)
    : owner_(owner) {
    place(x, y, width, height);
    owner_.surfaces_.push_back(this);
    owner_.backend_.addPopup(popup_);
}

HeadlessPopupSurface::~HeadlessPopupSurface() {
    std::erase(owner_.surfaces_, this);
    owner_.backend_.removePopup(popup_);
}

void HeadlessPopupSurface::show() {
    popup_.shown = true;
    owner_.backend_.raisePopup(popup_);
    dirty_ = true;
}

}  // namespace headless

std::unique_ptr<MenuPopup> makeHeadlessMenuPopup() {
    auto* b = dynamic_cast<headless::HeadlessBackend*>(&backend());
    if (!b) return nullptr;
    return std::make_unique<headless::HeadlessMenuPopup>(*b);
}

}  // namespace qw
