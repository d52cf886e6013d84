#include "shell/Gestures.h"
#include "platform/fake/Fakes.h"
#include "shell/AppDelegate.h"

#include <gtest/gtest.h>

#include <string>

using namespace brixol;

namespace {

constexpr std::uint8_t none = 0;
constexpr std::uint8_t shift = InputSnapshot::Shift;
constexpr std::uint8_t ctrl = InputSnapshot::Control;
constexpr std::uint8_t super = InputSnapshot::Super;
constexpr std::uint8_t altGr = InputSnapshot::Other;

constexpr int shiftL = 50, shiftR = 62, ctrlL = 37, left = 113, keyA = 38, keyC = 54, spare = 94;

// From `t` on (until the next row), the keyboard and the mouse are in this state.
struct Row {
    double t;
    std::uint8_t flags;
    bool button;
    std::vector<int> keys;
};

struct Timeline {
    const char* name;
    std::vector<Row> rows;
    double end;
    std::string expected;        // B box, F layout correction, H hub, in the order they fire
    std::vector<double> at = {}; // when each fires, to the tick, when it matters
    bool boxOn = true;
    bool fixAllowed = true;
    std::vector<int> shiftCodes = {shiftL, shiftR};
};

// Runs the machines at 120 ticks a second from t = 0.
std::pair<std::string, std::vector<double>> play(const Timeline& tl)
{
    Gestures g;
    Gestures::Keys keys;
    for (int c : tl.shiftCodes)
        keys.shift.set(std::size_t(c));
    keys.control.set(ctrlL).set(105);
    std::string fired;
    std::vector<double> when;
    std::size_t row = 0;
    for (int i = 0; i * (1.0 / 120) <= tl.end + 1e-9; ++i) {
        const double now = 1000 + i * (1.0 / 120); // the clock never starts at 0
        const double t = i * (1.0 / 120);
        while (row + 1 < tl.rows.size() && tl.rows[row + 1].t <= t + 1e-9)
            ++row;
        const Row& r = tl.rows[row];
        keys.down.reset();
        for (int k : r.keys)
            keys.down.set(std::size_t(k));
        const Gestures::Fired f = g.step({now, r.flags, r.button, tl.boxOn, tl.fixAllowed}, [&] { return keys; });
        for (auto [on, c] : {std::pair{f.box, 'B'}, {f.fix, 'F'}, {f.hub, 'H'}})
            if (on) {
                fired += c;
                when.push_back(t);
            }
    }
    return {fired, when};
}

} // namespace

TEST(Gestures, Timelines)
{
    const double tick = 1.0 / 120;
    const std::vector<Timeline> cases = {
        {"Shift held alone 0.5 s toggles the box once, in the first tick past 0.45 s",
         {{0, shift, false, {shiftL}}, {0.5, none, false, {}}},
         1,
         "B",
         {0.45 + tick}},
        {"Shift held 5 s still toggles it once", {{0, shift, false, {shiftL}}, {5, none, false, {}}}, 5.5, "B"},
        {"a second hold toggles it back",
         {{0, shift, false, {shiftR}}, {0.6, none, false, {}}, {1.0, shift, false, {shiftR}}, {1.6, none, false, {}}},
         2,
         "BB"},
        {"a capital letter: no toggle and no tap",
         {{0, shift, false, {shiftL}},
          {0.05, shift, false, {shiftL, keyA}},
          {0.1, shift, false, {shiftL}},
          {0.15, none, false, {}},
          {0.3, shift, false, {shiftL}},
          {0.4, none, false, {}}},
         1,
         ""},
        {"Shift with a button down starts nothing",
         {{0, shift, true, {shiftL}}, {0.6, none, false, {}}, {0.7, shift, true, {shiftL}}, {0.75, none, false, {}}},
         1,
         ""},
        {"Shift with Super, or with AltGr, starts nothing",
         {{0, shift | super, false, {shiftL, 133}},
          {0.6, none, false, {}},
          {0.7, shift | altGr, false, {shiftL, 108}},
          {1.3, none, false, {}}},
         1.5,
         ""},
        {"boxOn off: no long press, the double tap still works",
         {{0, shift, false, {shiftL}},
          {0.6, none, false, {}},
          {1.0, shift, false, {shiftL}},
          {1.1, none, false, {}},
          {1.3, shift, false, {shiftL}},
          {1.4, none, false, {}}},
         2,
         "F",
         {},
         false},
        {"enabled off: the holds still work, the double tap runs nothing",
         {{0, shift, false, {shiftL}},
          {0.6, none, false, {}},
          {1.0, ctrl, false, {ctrlL}},
          {1.6, none, false, {}},
          {2.0, shift, false, {shiftL}},
          {2.1, none, false, {}},
          {2.3, shift, false, {shiftL}},
          {2.4, none, false, {}}},
         3,
         "BH",
         {},
         true,
         false},
        {"two clean taps released 0.35 s apart correct the layout",
         {{0, shift, false, {shiftL}}, {0.1, none, false, {}}, {0.35, shift, false, {shiftL}}, {0.45, none, false, {}}},
         1,
         "F",
         {0.45}},
        {"released 0.45 s apart they do not",
         {{0, shift, false, {shiftL}}, {0.1, none, false, {}}, {0.45, shift, false, {shiftL}}, {0.55, none, false, {}}},
         1,
         ""},
        {"a 0.35 s tap is no tap and clears the pending one",
         {{0, shift, false, {shiftL}},
          {0.1, none, false, {}},
          {0.15, shift, false, {shiftL}},
          {0.5, none, false, {}},
          {0.6, shift, false, {shiftL}},
          {0.65, none, false, {}}},
         1,
         ""},
        {"releasing Shift into Shift+Super makes the tap impure",
         {{0, shift, false, {shiftL}},
          {0.1, none, false, {}},
          {0.2, shift, false, {shiftL}},
          {0.25, shift | super, false, {shiftL, 133}},
          {0.3, none, false, {}}},
         1,
         ""},
        {"a long hold toggles the box and clears a pending tap",
         {{0, shift, false, {shiftL}},
          {0.1, none, false, {}},
          {0.2, shift, false, {shiftL}},
          {0.8, none, false, {}},
          {0.9, shift, false, {shiftL}},
          {0.95, none, false, {}}},
         1.2,
         "B"},
        {"a third quick tap starts a new pair",
         {{0, shift, false, {shiftL}},
          {0.05, none, false, {}},
          {0.2, shift, false, {shiftL}},
          {0.25, none, false, {}},
          {0.4, shift, false, {shiftL}},
          {0.45, none, false, {}},
          {0.6, shift, false, {shiftL}},
          {0.65, none, false, {}}},
         1,
         "FF",
         {0.25, 0.65}},
        {"a synthetic Shift+Ctrl+Left during a pending tap fires nothing",
         {{0, shift, false, {shiftL}},
          {0.05, none, false, {}},
          {0.1, shift, false, {shiftL}},
          {0.1 + tick, shift | ctrl, false, {shiftL, ctrlL}},
          {0.1 + 2 * tick, shift | ctrl, false, {shiftL, ctrlL, left}},
          {0.1 + 3 * tick, shift, false, {shiftL}},
          {0.1 + 4 * tick, none, false, {}}},
         1,
         ""},
        {"Shift on a second key code counts as Shift",
         {{0, shift, false, {spare}},
          {0.5, none, false, {}},
          {0.6, shift, false, {spare}},
          {0.65, none, false, {}},
          {0.8, shift, false, {spare}},
          {0.85, none, false, {}}},
         1,
         "BF",
         {},
         true,
         true,
         {shiftL, shiftR, spare}},
        {"Ctrl held alone 0.5 s toggles the hub once",
         {{0, ctrl, false, {ctrlL}}, {2, none, false, {}}},
         2.5,
         "H",
         {0.45 + tick}},
        {"Ctrl+C is no hold",
         {{0, ctrl, false, {ctrlL}},
          {0.1, ctrl, false, {ctrlL, keyC}},
          {0.2, ctrl, false, {ctrlL}},
          {1.0, none, false, {}}},
         1.5,
         ""},
        {"a secondary click during a Ctrl hold restarts it from the release of the button",
         {{0, ctrl, false, {ctrlL}}, {0.3, ctrl, true, {ctrlL}}, {0.4, ctrl, false, {ctrlL}}, {1.2, none, false, {}}},
         1.5,
         "H",
         {0.4 + 0.45 + tick}},
        {"key codes below 8 are not keys", {{0, ctrl, false, {ctrlL, 3}}, {0.6, none, false, {}}}, 1, "H"},
    };
    for (const Timeline& tl : cases) {
        const auto [fired, when] = play(tl);
        EXPECT_EQ(fired, tl.expected) << tl.name;
        for (std::size_t i = 0; i < tl.at.size() && i < when.size(); ++i)
            EXPECT_NEAR(when[i], tl.at[i], tick * 1.01) << tl.name << ", action " << i;
    }
}

TEST(Gestures, TheTickReadsTheKeyMapOnlyWhileAHoldNeedsItAndCallsTheHooks)
{
    FakePlatform fake;
    Settings s{*fake.defaults, *fake.loginItem};
    std::string called;
    AppDelegate::Tools tools;
    tools.toggleBox = [&] { called += 'B'; };
    tools.fixLayout = [&] { called += 'F'; };
    tools.toggleHub = [&] { called += 'H'; };
    AppDelegate delegate{fake.platform, s, tools};
    auto step = [&] {
        fake.clock->t += 1.0 / 120;
        delegate.tick();
    };

    for (int i = 0; i < 60; ++i)
        step();
    EXPECT_EQ(fake.input->keyMapReads, 0) << "idle ticks ask X for nothing more";

    fake.input->state.modifiers = ctrl;
    fake.input->state.keys.set(ctrlL);
    for (int i = 0; i < 56; ++i)
        step();
    EXPECT_EQ(called, "H");
    const int reads = fake.input->keyMapReads;
    EXPECT_GE(reads, 54);
    EXPECT_LE(reads, 56) << "once a tick until it fires, not once per machine";
    for (int i = 0; i < 60; ++i)
        step();
    EXPECT_EQ(fake.input->keyMapReads, reads) << "a hold that fired needs the keys no more";

    fake.input->state.modifiers = shift;
    fake.input->state.keys.reset().set(shiftL);
    for (int i = 0; i < 60; ++i)
        step();
    fake.input->state.modifiers = none;
    fake.input->state.keys.reset();
    step();
    EXPECT_EQ(called, "HB");
    EXPECT_EQ(delegate.gestures.lastOptTap, 0) << "the long hold is no tap";
}

TEST(Gestures, AnyMouseButtonHeldStopsEveryGestureOfTheTick)
{
    struct Case {
        const char* name;
        bool InputSnapshot::*button; // held throughout; none for the control run
        std::string fired;
    };
    const Case cases[] = {{"no button", nullptr, "HBF"},
                          {"left", &InputSnapshot::left, ""},
                          {"right", &InputSnapshot::right, ""},
                          {"middle", &InputSnapshot::middle, ""}};
    for (const auto& [name, button, fired] : cases) {
        FakePlatform fake;
        Settings s{*fake.defaults, *fake.loginItem};
        std::string called;
        AppDelegate::Tools tools;
        tools.toggleBox = [&] { called += 'B'; };
        tools.fixLayout = [&] { called += 'F'; };
        tools.toggleHub = [&] { called += 'H'; };
        AppDelegate delegate{fake.platform, s, tools};
        auto hold = [&](std::uint8_t modifier, int key, int ticks) {
            fake.input->state.modifiers = modifier;
            fake.input->state.keys.reset().set(std::size_t(key));
            for (int i = 0; i < ticks; ++i) {
                fake.clock->t += 1.0 / 120;
                delegate.tick();
            }
            fake.input->state.modifiers = none;
            fake.input->state.keys.reset();
            fake.clock->t += 1.0 / 120;
            delegate.tick();
        };
        if (button)
            fake.input->state.*button = true;
        hold(ctrl, ctrlL, 90);   // the hub's hold
        hold(shift, shiftL, 90); // the box's hold
        hold(shift, shiftL, 3);  // two taps: the layout correction
        hold(shift, shiftL, 3);
        EXPECT_EQ(called, fired) << name;
    }
}
