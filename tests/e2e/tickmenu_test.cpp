// tickmenu and tickmenu_ud: two colour cycles on two timers, and the menus
// that set the timers' periods, seen through pixels and the pop-ups.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "harness.h"
#include "popup_menus.h"

namespace qw::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRight = 3;
constexpr const char* kTopLabels = "Center\nSurround";

// red, green, blue, yellow, cyan, magenta
const Rgb kCycle[6] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};

int cycleIndex(Rgb c) {
    for (int i = 0; i < 6; ++i)
        if (near(c, kCycle[i], 40))
            return i;
    return -1;
}

// Colour changes of one spot of the window, as they are seen.
struct Change {
    Clock::time_point when;
    int colour;
    Millis blind;  // since the look before: a loaded machine may take longer than a step
};

class Watcher {
public:
    Watcher(const ScreenWindow& window, Point spot) : window_(window), spot_(spot) {}

    // Looks once; true when the colour changed since the last look.
    bool look() {
        Image shot = window_.grab();
        const Clock::time_point now = Clock::now();
        const Millis blind = std::chrono::duration_cast<Millis>(now - lastLook_);
        lastLook_ = now;
        if (shot.empty())
            return false;
        int colour = cycleIndex(shot.at(spot_.x, spot_.y));
        if (colour < 0 || (!changes_.empty() && changes_.back().colour == colour))
            return false;
        bool changed = !changes_.empty();
        changes_.push_back(Change{now, colour, blind});
        return changed;
    }
    // Whether change i is the step after change i - 1, or may have followed
    // a step missed while looking took longer than `step`.
    bool stepOrMissed(size_t i, Millis step) const {
        return changes_[i].colour == (changes_[i - 1].colour + 1) % 6 || changes_[i].blind >= step;
    }
    // Looks until `count` more changes have been seen.
    bool waitChanges(size_t count, Millis timeout = Millis{20000}) {
        size_t target = changes_.size() + count + (changes_.empty() ? 1 : 0);
        return waitUntil(
            [&] {
                look();
                return changes_.size() >= target;
            },
            timeout, Millis{5});
    }
    const std::vector<Change>& changes() const { return changes_; }
    long msBetween(size_t a, size_t b) const {
        return long(std::chrono::duration_cast<Millis>(changes_[b].when - changes_[a].when).count());
    }

private:
    const ScreenWindow& window_;
    Point spot_;
    std::vector<Change> changes_;
    Clock::time_point lastLook_ = Clock::now();
};

std::string marks(int chosen) {
    std::string out;
    for (int period : {250, 500, 1000}) {
        char text[16];
        std::snprintf(text, sizeof text, "%c %4d ms", period == chosen ? '+' : '-', period);
        if (!out.empty())
            out += '\n';
        out += text;
    }
    return out;
}

struct Variant {
    const char* program;
    int centerPeriodAtStart;  // what the Center menu marks at start
};
const Variant kVariants[] = {{"tickmenu", 1000}, {"tickmenu_ud", 500}};
void PrintTo(const Variant& v, std::ostream* os) { *os << v.program; }

class TickMenuTest : public BackendTestOf<std::tuple<Backend, Variant>> {
protected:
    const Variant& variant() const { return std::get<1>(GetParam()); }
    ScreenWindow start() {
        run(variant().program);
        auto w = desk.waitForWindow("timer test", unplaced(128, 128));
        if (!w)
            throw std::runtime_error("no window titled 'timer test'");
        return *w;
    }

    // Opens the top menu with the right button held and hovers `item` of it
    // (0 Center, 1 Surround); returns the sub-menu that opens.
    std::optional<ShownPopup> openSubMenu(const ScreenWindow& window, int item, const std::string& labels) {
        auto top = pressMenu(desk, window, kRight, 110, 110, kTopLabels);
        if (!top)
            return {};
        Point p = popupItemCentre(*top, item);
        desk.movePointer(p.x, p.y);
        return waitForPopup(desk, labels);
    }
};

std::string variantCaseName(const testing::TestParamInfo<std::tuple<Backend, Variant>>& info) {
    return std::string(std::get<1>(info.param).program) + "_" + backendName(std::get<0>(info.param));
}

TEST_P(TickMenuTest, BackgroundAndCentreWalkTheColourCycle) {
    ScreenWindow window = start();
    Rect g = window.geometry();
    ASSERT_EQ(g.width, 128);
    ASSERT_EQ(g.height, 128);
    Watcher surround(window, {6, 6}), centre(window, {64, 64});
    ASSERT_TRUE(waitUntil(
        [&] {
            surround.look();
            centre.look();
            return surround.changes().size() >= 8 && centre.changes().size() >= 8;
        },
        Millis{30000}, Millis{5}))
        << "surround " << surround.changes().size() << ", centre " << centre.changes().size();
    for (Watcher* w : {&surround, &centre}) {
        for (size_t i = 1; i < w->changes().size(); ++i)
            EXPECT_TRUE(w->stepOrMissed(i, Millis{450})) << "step " << i << " of the cycle: " << w->changes()[i - 1].colour
                                                         << " then " << w->changes()[i].colour;
    }
    // Both colours sit on the window itself, the point in its middle.
    Image shot = window.grab();
    EXPECT_EQ(shot.dominant(), shot.at(6, 6));
    Rgb middle = shot.at(64, 64);
    int pointPixels = shot.count(middle, 20, Rect{54, 54, 20, 20});
    EXPECT_GE(pointPixels, 64) << "a 10-pixel point";
    EXPECT_LE(pointPixels, 144);
}

INSTANTIATE_TEST_SUITE_P(Programs, TickMenuTest, testing::Combine(allBackends(), testing::ValuesIn(kVariants)),
                         variantCaseName);

// The pop-up menus, and the periods they mark.
class TickMenuMenus : public TickMenuTest {};

TEST_P(TickMenuMenus, MenusMarkTheCurrentPeriodsAndAChoiceRewritesOnlyItsMenu) {
    ScreenWindow window = start();
    auto center = openSubMenu(window, 0, marks(variant().centerPeriodAtStart));
    ASSERT_TRUE(center) << "Center menu at start";
    desk.buttonUp(kRight);  // on the sub-menu item: the menu stays open

    auto top = waitForPopup(desk, kTopLabels);
    ASSERT_TRUE(top);
    Point surroundItem = popupItemCentre(*top, 1);
    desk.movePointer(surroundItem.x, surroundItem.y);
    // In tickmenu both sub-menus read alike at start: tell them apart by the
    // Center one going away.
    ASSERT_TRUE(center->waitGone());
    auto surround = waitForPopup(desk, marks(1000));
    ASSERT_TRUE(surround) << "Surround menu at start";

    Point fast = popupItemCentre(*surround, 0);
    desk.movePointer(fast.x, fast.y);
    desk.buttonDown(1);
    desk.buttonUp(1);
    ASSERT_TRUE(waitNoPopups(desk));

    EXPECT_TRUE(openSubMenu(window, 1, marks(250))) << "Surround after choosing 250";
    desk.buttonUp(kRight);
    top = waitForPopup(desk, kTopLabels);
    ASSERT_TRUE(top);
    Point centerItem = popupItemCentre(*top, 0);
    desk.movePointer(centerItem.x, centerItem.y);
    EXPECT_TRUE(waitForPopup(desk, marks(variant().centerPeriodAtStart))) << "Center must not change";
    desk.typeKey("Escape");
    EXPECT_TRUE(waitNoPopups(desk));
}

TEST_P(TickMenuMenus, ANewPeriodStartsAfterThePendingTick) {
    ScreenWindow window = start();
    Watcher surround(window, {6, 6});
    auto sub = openSubMenu(window, 1, marks(1000));
    ASSERT_TRUE(sub);
    Point fast = popupItemCentre(*sub, 0);
    desk.movePointer(fast.x, fast.y);

    // The menu stays open while the timers run: the background keeps its
    // one-second rhythm.
    ASSERT_TRUE(surround.waitChanges(2));
    long slow = surround.msBetween(surround.changes().size() - 2, surround.changes().size() - 1);
    EXPECT_GT(slow, 600) << "the surround starts at 1000 ms";

    // Choose 250 ms right after a tick, so that a choice that cut the pending
    // tick short would show as a short interval next.
    ASSERT_TRUE(surround.waitChanges(1));
    desk.buttonUp(kRight);
    size_t lastSlow = surround.changes().size() - 1;
    ASSERT_TRUE(surround.waitChanges(5));
    EXPECT_GT(surround.msBetween(lastSlow, lastSlow + 1), 600) << "the pending tick keeps its time";
    std::vector<long> fastIntervals;
    for (size_t i = lastSlow + 2; i < surround.changes().size(); ++i)
        fastIntervals.push_back(surround.msBetween(i - 1, i));
    std::sort(fastIntervals.begin(), fastIntervals.end());
    EXPECT_LT(fastIntervals[fastIntervals.size() / 2], 600) << "then every 250 ms";
}

INSTANTIATE_TEST_SUITE_P(Programs, TickMenuMenus, testing::Combine(allBackends(), testing::ValuesIn(kVariants)),
                         variantCaseName);

}  // namespace
}  // namespace qw::test
