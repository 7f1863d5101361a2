// The Wayland keyboard's meaning: keymaps compiled from layout names (and
// handed over as a compositor does, through a file), key events as the X11
// backend reports them, and the toolkit's own key repeat on a fake clock.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include <quillwin/quillwin.h>
#include <wayland-client.h>

#include "warning_recorder.h"
#include "wayland/wayland_keyboard.h"
#include "wayland/xkb_keyboard.h"
#include "wayland/xkb_keymap_load.h"

namespace {

using qw::Event;
using qw::EventType;
using qw::wayland::XkbKeyboard;

xkb_keymap* keymapFor(const char* layout) {
    static xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    xkb_rule_names names{"evdev", "pc105", layout, "", ""};
    return xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
}

// A file holding text, as a compositor shares its keymap.
int fileWith(const std::string& text) {
    int fd = memfd_create("keymap", MFD_CLOEXEC);
    if (fd >= 0 && write(fd, text.c_str(), text.size() + 1) != ssize_t(text.size() + 1)) {
        close(fd);
        return -1;
    }
    return fd;
}

std::string keymapText(const char* layout) {
    xkb_keymap* keymap = keymapFor(layout);
    char* text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
    std::string s = text ? text : "";
    std::free(text);
    xkb_keymap_unref(keymap);
    return s;
}

bool isOpen(int fd) { return fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

struct Typed {
    std::vector<uint32_t> held;  // pressed first, released after
    uint32_t code;
    const char* press;  // what the press reports, or "" for nothing
};

// Plays the compositor: its own state of the keyboard, whose modifiers it
// sends after each key, as wl_keyboard does.
class WaylandKeys : public ::testing::Test {
protected:
    void SetUp() override { load("us"); }
    void TearDown() override { xkb_state_unref(server_); }

    void load(const char* layout) {
        xkb_keymap* keymap = keymapFor(layout);
        ASSERT_NE(nullptr, keymap) << layout;
        keys.useKeymap(keymap);
        xkb_state_unref(server_);
        server_ = xkb_state_new(keymap);
        xkb_keymap_unref(keymap);
        keys.enter(1, {});
        events.clear();
    }
    void press(uint32_t code, int64_t now = 0) { send(code, true, now); }
    void release(uint32_t code, int64_t now = 0) { send(code, false, now); }
    void send(uint32_t code, bool down, int64_t now) {
        keys.key(uint32_t(now), code, down, now);
        xkb_state_update_key(server_, code + 8, down ? XKB_KEY_DOWN : XKB_KEY_UP);
        keys.modifiers(xkb_state_serialize_mods(server_, XKB_STATE_MODS_DEPRESSED),
                       xkb_state_serialize_mods(server_, XKB_STATE_MODS_LATCHED),
                       xkb_state_serialize_mods(server_, XKB_STATE_MODS_LOCKED),
                       xkb_state_serialize_layout(server_, XKB_STATE_LAYOUT_EFFECTIVE));
    }
    void tap(uint32_t code) {
        press(code);
        release(code);
    }
    // Each case: the held keys go down, the key is typed, the held keys go
    // up; the key's press must report what the case says.
    void expectTyped(const char* layout, const std::vector<Typed>& cases) {
        for (const Typed& c : cases) {
            for (uint32_t h : c.held) press(h);
            presses();
            tap(c.code);
            std::vector<std::string> got = presses();
            for (auto it = c.held.rbegin(); it != c.held.rend(); ++it) release(*it);
            presses();
            std::vector<std::string> want;
            if (*c.press) want.push_back(c.press);
            EXPECT_EQ(want, got) << layout << " code " << c.code << " with " << c.held.size() << " held";
        }
    }
    // The key presses seen since the last call, as "key/special/modifiers".
    std::vector<std::string> presses() {
        std::vector<std::string> out;
        for (const Event& e : events)
            if (e.type == EventType::KeyDown)
                out.push_back(std::to_string(e.key) + "/" + std::to_string(e.special) + "/" +
                              std::to_string(e.modifiers) + (e.repeat ? "r" : ""));
        events.clear();
        return out;
    }

    std::vector<Event> events;
    XkbKeyboard keys{[this](const Event& e) { events.push_back(e); }};

private:
    xkb_state* server_ = nullptr;
};

TEST_F(WaylandKeys, CharactersSpecialKeysAndModifiersAsX11ReportsThem) {
    const int S = GLUT_ACTIVE_SHIFT, C = GLUT_ACTIVE_CTRL, A = GLUT_ACTIVE_ALT, W = GLUT_ACTIVE_SUPER;
    auto s = [](int key, int special, int mods) {
        return std::to_string(key) + "/" + std::to_string(special) + "/" + std::to_string(mods);
    };
    const std::string pa = s('a', 0, 0), pA = s('A', 0, S), ctrlA = s(1, 0, C), altA = s('a', 0, A),
                      superA = s('a', 0, W), ctrlSpace = s(0, 0, C), bang = s('!', 0, S), esc = s(27, 0, 0),
                      ret = s('\r', 0, 0), tab = s('\t', 0, 0), backTab = s('\t', 0, S), bs = s(8, 0, 0),
                      del = s(127, 0, 0), f1 = s(-1, GLUT_KEY_F1, 0), f12 = s(-1, GLUT_KEY_F12, 0),
                      left = s(-1, GLUT_KEY_LEFT, 0), kpEnd = s(-1, GLUT_KEY_END, 0), kpDel = s(127, 0, 0),
                      shiftL = s(-1, GLUT_KEY_SHIFT_L, 0), ctrlR = s(-1, GLUT_KEY_CTRL_R, S);
    std::vector<Typed> us = {
        {{}, KEY_A, pa.c_str()},
        {{KEY_LEFTSHIFT}, KEY_A, pA.c_str()},
        {{KEY_LEFTCTRL}, KEY_A, ctrlA.c_str()},
        {{KEY_LEFTALT}, KEY_A, altA.c_str()},
        {{KEY_LEFTMETA}, KEY_A, superA.c_str()},
        {{KEY_LEFTCTRL}, KEY_SPACE, ctrlSpace.c_str()},
        {{KEY_RIGHTSHIFT}, KEY_1, bang.c_str()},
        {{}, KEY_ESC, esc.c_str()},
        {{}, KEY_ENTER, ret.c_str()},
        {{}, KEY_TAB, tab.c_str()},
        {{KEY_LEFTSHIFT}, KEY_TAB, backTab.c_str()},
        {{}, KEY_BACKSPACE, bs.c_str()},
        {{}, KEY_DELETE, del.c_str()},
        {{}, KEY_F1, f1.c_str()},
        {{}, KEY_F12, f12.c_str()},
        {{}, KEY_LEFT, left.c_str()},
        {{}, KEY_KP1, kpEnd.c_str()},   // NumLock off: the keypad's cursor meaning
        {{}, KEY_KPDOT, kpDel.c_str()},
        {{}, KEY_LEFTSHIFT, shiftL.c_str()},  // the state before the key, as on X
        {{KEY_LEFTSHIFT}, KEY_RIGHTCTRL, ctrlR.c_str()},
        {{}, KEY_F13, ""},  // no published code
    };
    expectTyped("us", us);

    load("de");
    const std::string z = s('z', 0, 0), y = s('y', 0, 0), oe = s(0xf6, 0, 0), OE = s(0xd6, 0, S),
                      sz = s(0xdf, 0, 0), at = s('@', 0, 0), altGr = s(-1, GLUT_KEY_ALT_R, 0);
    std::vector<Typed> de = {
        {{}, KEY_Y, z.c_str()},
        {{}, KEY_Z, y.c_str()},
        {{}, KEY_SEMICOLON, oe.c_str()},
        {{KEY_LEFTSHIFT}, KEY_SEMICOLON, OE.c_str()},
        {{}, KEY_MINUS, sz.c_str()},
        {{KEY_RIGHTALT}, KEY_Q, at.c_str()},  // AltGr is not Alt
        {{}, KEY_RIGHTALT, altGr.c_str()},
        {{KEY_RIGHTALT}, KEY_E, ""},  // the euro sign is beyond Latin-1
        {{}, KEY_GRAVE, ""},          // a dead key
    };
    expectTyped("de", de);
}

TEST_F(WaylandKeys, ReleasesCarryTheStateBeforeThemAndOnlyHeldKeysRelease) {
    press(KEY_LEFTSHIFT);
    press(KEY_A);
    release(KEY_LEFTSHIFT);
    release(KEY_A);
    release(KEY_B);  // never pressed here
    std::vector<std::string> ups;
    for (const Event& e : events)
        if (e.type == EventType::KeyUp)
            ups.push_back(std::to_string(e.key) + "/" + std::to_string(e.special) + "/" + std::to_string(e.modifiers));
    EXPECT_EQ((std::vector<std::string>{"-1/112/1", "97/0/0"}), ups);
    EXPECT_EQ(0, keys.glutModifiers());
}

TEST_F(WaylandKeys, FocusDecidesTheWindowAndLeaveForgetsHeldKeys) {
    keys.leave();
    keys.enter(7, {KEY_B});
    press(KEY_A);
    ASSERT_EQ(3u, events.size());
    EXPECT_EQ(EventType::FocusOut, events[0].type);
    EXPECT_EQ(1, events[0].window);
    EXPECT_EQ(EventType::FocusIn, events[1].type);
    EXPECT_EQ(7, events[2].window);
    events.clear();
    release(KEY_B);  // held when focus came: its release is reported
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(EventType::KeyUp, events[0].type);
    EXPECT_EQ('b', events[0].key);

    keys.leave();
    keys.enter(3, {});
    events.clear();
    release(KEY_A);  // forgotten at leave
    EXPECT_TRUE(events.empty());
    keys.enter(0, {});  // a surface that is not ours
    events.clear();
    press(KEY_C);
    EXPECT_TRUE(events.empty());

    // Within the focused window the key goes where the target says.
    XkbKeyboard routed([this](const Event& e) { events.push_back(e); },
                       [](int focus, int& window, int& x, int& y) {
                           window = focus + 10;
                           x = 5;
                           y = 6;
                       });
    xkb_keymap* us = keymapFor("us");
    routed.useKeymap(us);
    xkb_keymap_unref(us);
    routed.enter(2, {});
    events.clear();
    routed.key(0, KEY_A, true, 0);
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(12, events[0].window);
    EXPECT_EQ(5, events[0].x);
    EXPECT_EQ(6, events[0].y);
}

TEST_F(WaylandKeys, AKeyFilterSeesKeysFirstEvenWithoutAWindowAndCanTakeThem) {
    std::vector<std::string> filtered;
    bool menuOpen = true;
    keys.setKeyFilter([&](uint32_t key, uint32_t keysym, bool press) {
        filtered.push_back(std::to_string(key) + (press ? " down " : " up ") + std::to_string(keysym));
        return menuOpen;
    });
    keys.repeatInfo(10, 100);
    press(KEY_ESC, 0);
    keys.dispatchDueRepeats(100);
    release(KEY_ESC, 100);
    menuOpen = false;
    tap(KEY_A);
    keys.enter(0, {});  // a pop-up menu's surface has the focus
    menuOpen = true;
    tap(KEY_ENTER);
    EXPECT_EQ((std::vector<std::string>{"1 down 65307", "1 down 65307", "1 up 65307", "30 down 97", "30 up 97",
                                        "28 down 65293", "28 up 65293"}),
              filtered);
    EXPECT_EQ((std::vector<std::string>{"97/0/0"}), presses());
}

TEST_F(WaylandKeys, HeldKeysRepeatAsPressesWithoutReleasesUntilLetGo) {
    keys.repeatInfo(25, 500);
    press(KEY_A, 1000);
    press(KEY_LEFTSHIFT, 1100);  // a modifier does not repeat, nor stop the key that does
    EXPECT_EQ(400, keys.msUntilNextRepeat(1100));
    keys.dispatchDueRepeats(1499);
    keys.dispatchDueRepeats(1500);
    keys.dispatchDueRepeats(1540);
    EXPECT_EQ((std::vector<std::string>{"97/0/0", "-1/112/0", "65/0/1r", "65/0/1r"}), presses());
    release(KEY_A, 1550);
    keys.dispatchDueRepeats(3000);
    EXPECT_EQ(-1, keys.msUntilNextRepeat(3000));
    EXPECT_TRUE(presses().empty());

    // A compositor that sends a held key's press again sends a repeat.
    press(KEY_C, 2000);
    press(KEY_C, 2010);
    release(KEY_C, 2020);
    EXPECT_EQ((std::vector<std::string>{"67/0/1", "67/0/1r"}), presses());  // Shift is still down

    // A key held when focus leaves stops repeating.
    press(KEY_B, 4000);
    keys.leave();
    keys.enter(1, {});
    keys.dispatchDueRepeats(9000);
    EXPECT_EQ((std::vector<std::string>{"66/0/1"}), presses());
}

TEST_F(WaylandKeys, TheGlobalRepeatModeAndTheCompositorsRateDecideWhetherKeysRepeat) {
    keys.repeatInfo(10, 200);
    keys.setRepeatMode(GLUT_KEY_REPEAT_OFF, 0);
    press(KEY_A, 0);
    keys.dispatchDueRepeats(1000);
    EXPECT_EQ((std::vector<std::string>{"97/0/0"}), presses());
    keys.setRepeatMode(GLUT_KEY_REPEAT_DEFAULT, 1000);  // the key still held resumes
    keys.dispatchDueRepeats(1100);
    EXPECT_EQ((std::vector<std::string>{"97/0/0r"}), presses());
    release(KEY_A, 1100);

    keys.repeatInfo(0, 200);  // the compositor: no repeat
    press(KEY_A, 2000);
    keys.dispatchDueRepeats(5000);
    EXPECT_EQ(-1, keys.msUntilNextRepeat(5000));
    EXPECT_EQ((std::vector<std::string>{"97/0/0"}), presses());
    release(KEY_A, 5000);

    WarningRecorder recorder;
    keys.repeatInfo(-3, 100);  // illegal: the old setting stays
    EXPECT_EQ(1u, recorder.warnings().size());
    press(KEY_A, 6000);
    EXPECT_EQ(-1, keys.msUntilNextRepeat(6000));
}

TEST_F(WaylandKeys, KeymapsComeThroughAFileAndABadOneIsRefusedOnceKeepingTheOld) {
    const std::string de = keymapText("de");
    ASSERT_FALSE(de.empty());
    int fd = fileWith(de);
    ASSERT_GE(fd, 0);
    keys.keymap(1, fd, uint32_t(de.size() + 1));
    EXPECT_FALSE(isOpen(fd));
    tap(KEY_Y);
    EXPECT_EQ((std::vector<std::string>{"122/0/0"}), presses());  // 'z': the German map

    struct Bad {
        const char* name;
        uint32_t format;
        std::string text;
        int64_t sizeDelta;  // added to the text's size with its NUL
    } bad[] = {
        {"not a keymap", 1, "xkb_keymap { this is not it };", 0},
        {"wrong format", 0, de, 0},
        {"longer than its file", 1, de, 4096},
        {"empty", 1, de, -int64_t(de.size() + 1)},
        {"beyond the cap", 1, keymapText("us") + std::string(qw::wayland::MAX_KEYMAP_BYTES, ' '), 0},
    };
    for (const Bad& b : bad) {
        WarningRecorder recorder;
        int badFd = fileWith(b.text);
        ASSERT_GE(badFd, 0);
        keys.keymap(b.format, badFd, uint32_t(int64_t(b.text.size() + 1) + b.sizeDelta));
        EXPECT_FALSE(isOpen(badFd)) << b.name;
        EXPECT_EQ(1u, recorder.warnings().size()) << b.name;
        tap(KEY_Y);
        EXPECT_EQ((std::vector<std::string>{"122/0/0"}), presses()) << b.name << ": the old keymap stays";
    }

    // A new keyboard's keymap replaces the old one; the modifiers in force
    // carry over.
    const std::string us = keymapText("us");
    press(KEY_LEFTSHIFT);
    int usFd = fileWith(us);
    keys.keymap(1, usFd, uint32_t(us.size() + 1));
    presses();
    tap(KEY_Y);
    EXPECT_EQ((std::vector<std::string>{"89/0/1"}), presses());
}

// A keyboard the seat has just gained can have had keys pressed before we
// asked for it (a virtual keyboard typing at once): its first entry reports
// them as presses. Keys held at a later entry are only remembered.
TEST(WaylandKeyboard, KeysDownAtANewKeyboardsFirstEntryArePresses) {
    std::vector<Event> seen;
    auto* surface = reinterpret_cast<wl_surface*>(&seen);
    qw::wayland::WaylandKeyboard keyboard(
        nullptr, [&](const Event& e) { seen.push_back(e); }, [&](wl_surface* s) { return s == surface ? 5 : 0; });
    const std::string us = keymapText("us");
    keyboard.onKeymap(1, fileWith(us), uint32_t(us.size() + 1));
    auto typed = [&] {
        std::string text;
        for (const Event& e : seen)
            if (e.type == EventType::KeyDown || e.type == EventType::KeyUp)
                text += std::string(e.type == EventType::KeyDown ? "down " : "up ") + char(e.key) + " " +
                        std::to_string(e.window) + (e.repeat ? " repeat" : "") + ";";
        seen.clear();
        return text;
    };

    keyboard.onEnter(surface, {KEY_B});
    EXPECT_EQ("down b 5;", typed());
    keyboard.onKey(0, KEY_B, WL_KEYBOARD_KEY_STATE_RELEASED);
    EXPECT_EQ("up b 5;", typed());

    keyboard.onLeave();
    keyboard.onEnter(surface, {KEY_C});
    EXPECT_EQ("", typed()) << "held from before this entry: no press";
    keyboard.onKey(0, KEY_C, WL_KEYBOARD_KEY_STATE_RELEASED);
    EXPECT_EQ("up c 5;", typed());
}

}  // namespace
