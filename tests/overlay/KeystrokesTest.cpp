// The keystroke display's rules with the fake platform: the tables, the filter, repeat counting,
// placement and the show/fade timeline on a hand-driven clock.

#include "overlay/Keystrokes.h"
#include "platform/fake/Fakes.h"
#include "support/ToolFakes.h"

#include <gtest/gtest.h>

using namespace brixol;

namespace {

constexpr std::uint8_t Ctrl = InputSnapshot::Control;
constexpr std::uint8_t Alt = InputSnapshot::Alt;
constexpr std::uint8_t Shift = InputSnapshot::Shift;
constexpr std::uint8_t Super = InputSnapshot::Super;

// X key codes.
constexpr std::uint8_t kA = 38, kC = 54, kV = 55, kZ = 52, k3 = 12, kEsc = 9, kSpace = 65, kBackspace = 22,
                       kKpEnter = 104, kGrave = 49, kTab = 23, kHome = 110, kLeft = 113, kH = 43, kF1 = 67,
                       kControlL = 37, kSuperL = 133;

struct KeystrokesTest : ::testing::Test {
    FakePlatform fake;
    Settings s{*fake.defaults, *fake.loginItem};
    FakeKeySurface* panel = nullptr;
    Keystrokes keys{fake.platform, s, [this](KeyModel&) {
                        auto p = std::make_unique<FakeKeySurface>();
                        panel = p.get();
                        return p;
                    }};

    void SetUp() override
    {
        s.setEnabled(true);
        keys.setActive(true);
        ASSERT_TRUE(keys.isActive());
    }
    void press(std::uint8_t code, std::uint8_t mods = 0) { fake.keyMonitor->press(code, mods); }
    const std::optional<Combo>& combo() const { return keys.model.combo(); }
    void advance(double seconds) { fake.scheduler->advance(seconds); }
};

} // namespace

TEST(KeyTables, EveryLabelNamesAReachableCombination)
{
    EXPECT_EQ(Keystrokes::names().size(), 74u);
    EXPECT_EQ(Keystrokes::labels().size(), 42u) << "only jobs the keys have on Linux are named";

    // A signature is modifiers in the order Ctrl, Alt, ⇧, Super, then one key's name. A typo in
    // either table shows up as a label nobody can ever see.
    QStringList names;
    for (const auto& [code, name] : Keystrokes::names())
        names << name;
    for (const auto& [sig, label] : Keystrokes::labels()) {
        QString rest = sig;
        for (const char* mod : {"Ctrl", "Alt", "⇧", "Super"})
            if (rest.startsWith(QString::fromUtf8(mod)))
                rest.remove(0, QString::fromUtf8(mod).size());
        EXPECT_TRUE(names.contains(rest)) << sig.toStdString();
        EXPECT_FALSE(sig.contains("Super")) << "Super keys have no names";
    }
    // Positions, not letters: with an Arabic layout the key still reads as its Latin letter.
    EXPECT_EQ(Keystrokes::names().at(kA), "A");
    EXPECT_EQ(Keystrokes::names().at(kKpEnter), "↩");
}

TEST_F(KeystrokesTest, CombinationsBecomeCapsAndNames)
{
    struct Case {
        std::uint8_t code;
        std::uint8_t mods;
        QStringList keys;
        QString label; // empty: none
    };
    const Case cases[] = {
        {kC, Ctrl, {"Ctrl", "C"}, "نسخ"},
        {kZ, Ctrl | Shift, {"Ctrl", "⇧", "Z"}, "إعادة"},
        {kA, Alt, {"Alt", "A"}, ""},
        {kEsc, 0, {"esc"}, "خروج"},
        {kKpEnter, Ctrl, {"Ctrl", "↩"}, "إرسال"},
        // What the keys do on Linux, not what the same places do on a Mac.
        {kTab, Alt, {"Alt", "⇥"}, "تبديل التطبيقات"},
        {kTab, Ctrl, {"Ctrl", "⇥"}, ""},
        {kGrave, Alt, {"Alt", "`"}, "تبديل النوافذ"},
        {kBackspace, Ctrl, {"Ctrl", "⌫"}, "حذف كلمة"},
        {kBackspace, Alt, {"Alt", "⌫"}, ""},
        {kHome, Ctrl, {"Ctrl", "↖"}, "أعلى"},
        {kLeft, Alt, {"Alt", "←"}, "رجوع"},
        {kLeft, Ctrl, {"Ctrl", "←"}, ""},
        {kEsc, Ctrl | Alt, {"Ctrl", "Alt", "esc"}, ""},
        {kV, Ctrl | Alt, {"Ctrl", "Alt", "V"}, ""},
        {k3, Ctrl | Shift, {"Ctrl", "⇧", "3"}, ""},
        {kSpace, Ctrl, {"Ctrl", "مسافة"}, ""},
        {kH, Ctrl, {"Ctrl", "H"}, ""},
        {kC, Super, {"Super", "C"}, ""},
        {kC, Ctrl | Alt | Shift | Super, {"Ctrl", "Alt", "⇧", "Super", "C"}, ""},
    };
    for (const Case& c : cases) {
        fake.clock->t += 5; // never a repeat
        press(c.code, c.mods);
        ASSERT_TRUE(combo()) << c.keys.join(' ').toStdString();
        EXPECT_EQ(combo()->keys, c.keys);
        EXPECT_EQ(combo()->label.value_or(""), c.label) << c.keys.join(' ').toStdString();
        EXPECT_EQ(combo()->count, 1);
    }
}

TEST_F(KeystrokesTest, OnlyShortcutsAndEscPassUnlessEveryKeyIsAsked)
{
    struct Case {
        std::uint8_t code;
        std::uint8_t mods;
        bool keysAll;
        bool shown;
    };
    const Case cases[] = {
        {kA, 0, false, false},         {kA, Shift, false, false}, // Shift alone makes no shortcut
        {kA, 0, true, true},           {kA, Shift, true, true},   {kF1, 0, false, false},
        {kF1, Super, false, true},     {kEsc, 0, false, true},    {kControlL, Ctrl, true, false}, // no name
        {kSuperL, Super, true, false},
    };
    for (const Case& c : cases) {
        keys.model.setCombo(std::nullopt);
        s.setKeysAll(c.keysAll);
        press(c.code, c.mods);
        EXPECT_EQ(combo().has_value(), c.shown) << int(c.code) << " mods " << int(c.mods) << " all " << c.keysAll;
    }

    keys.model.setCombo(std::nullopt);
    panel->orderOut();
    s.setEnabled(false);
    press(kC, Ctrl);
    EXPECT_FALSE(combo()) << "nothing is shown while paused";
    EXPECT_FALSE(panel->visible);
}

TEST_F(KeystrokesTest, RepeatsCountWithinOnePointTwoSecondsOfThePreviousPress)
{
    press(kC, Ctrl);
    const QUuid first = combo()->id;
    advance(1.0);
    press(kC, Ctrl);
    EXPECT_EQ(combo()->count, 2);
    advance(1.1); // 2.1 s after the first press, 1.1 s after the last
    press(kC, Ctrl);
    EXPECT_EQ(combo()->count, 3);
    EXPECT_EQ(combo()->id, first) << "a repeat keeps the capsule";
    EXPECT_EQ(combo()->label, "نسخ");

    advance(1.3);
    press(kC, Ctrl);
    EXPECT_EQ(combo()->count, 1) << "too late for a repeat: shown afresh";
    EXPECT_NE(combo()->id, first);

    const QUuid copy = combo()->id;
    advance(0.2);
    press(kV, Ctrl);
    EXPECT_EQ(combo()->label, "لصق");
    EXPECT_EQ(combo()->count, 1);
    EXPECT_NE(combo()->id, copy);
    advance(0.2);
    press(kC, Ctrl);
    EXPECT_EQ(combo()->count, 1) << "only the same combination in a row counts";
}

// Typing: a combination that follows the last shown key within the burst window takes the
// capsule's place as it stands; one after a pause, or on an empty capsule, comes in afresh.
TEST_F(KeystrokesTest, KeysInQuickSuccessionMakeABurst)
{
    s.setKeysAll(true);
    struct Case {
        double gap; // seconds since the previous key
        std::uint8_t code;
        bool burst;
    };
    const Case cases[] = {
        {5, kA, false},                              // the first key on an empty capsule
        {0.05, kC, true},                            // twenty keys a second
        {0.05, kC, false},                           // the same key again is a repeat, not a burst
        {Keystrokes::burstWindow - 0.01, kV, true},  // measured from the last key, repeats included
        {Keystrokes::burstWindow + 0.01, kZ, false}, // a pause: the capsule is replaced
        {Keystrokes::hideDelay + 1, kA, false},      // after the fade the capsule is gone
    };
    for (const Case& c : cases) {
        advance(c.gap);
        press(c.code);
        ASSERT_TRUE(combo());
        SCOPED_TRACE(combo()->signature().toStdString());
        EXPECT_EQ(keys.model.burst(), c.burst);
    }
}

TEST_F(KeystrokesTest, FadesOutAfterTheLastKeyAndEmptiesTheModel)
{
    press(kC, Ctrl);
    EXPECT_TRUE(panel->visible);
    advance(1.0);
    press(kC, Ctrl); // the hide is measured from here

    advance(1.79);
    EXPECT_FALSE(keys.fading());
    EXPECT_EQ(panel->alphaValue, 1.0);
    advance(0.01 + 0.175); // half way through the fade
    EXPECT_TRUE(keys.fading());
    EXPECT_NEAR(panel->alphaValue, 0.5, 0.06);
    EXPECT_TRUE(panel->visible);
    EXPECT_TRUE(combo()) << "the capsule keeps its content while it fades";

    advance(0.18);
    EXPECT_FALSE(panel->visible);
    EXPECT_EQ(panel->alphaValue, 0.0);
    EXPECT_FALSE(combo());
    EXPECT_EQ(fake.scheduler->pendingCount(), 0u);

    press(kC, Ctrl);
    EXPECT_EQ(combo()->count, 1) << "after the fade the next key starts without a counter";
    EXPECT_TRUE(panel->visible);
    EXPECT_EQ(panel->alphaValue, 1.0);
}

// Typing on and on, each key held a moment as fingers do: the capsule stays up, at full strength,
// with the newest key in it, for as long as keys come, and leaves 1.8 s after the last one.
TEST_F(KeystrokesTest, TypingOnAndOnKeepsTheNewestKeyUpUntilTheLastKeyFades)
{
    s.setKeysAll(true);
    const std::uint8_t letters[] = {24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 38, 39, 40};
    for (const int rate : {8, 20}) {
        SCOPED_TRACE(rate);
        const double period = 1.0 / rate;
        const double hold = 0.025;
        for (int i = 0; i < 10 * rate; ++i) {
            const std::uint8_t code = letters[std::size_t(i) % std::size(letters)];
            fake.keyMonitor->hold(code);
            if (i % rate == rate - 1) { // the newest key of each second, a moment after it went down
                advance(0.01);
                ASSERT_TRUE(panel->visible) << i;
                EXPECT_EQ(panel->alphaValue, 1.0) << i;
                EXPECT_FALSE(keys.fading()) << i;
                ASSERT_TRUE(combo()) << i;
                EXPECT_EQ(combo()->keys, QStringList{Keystrokes::names().at(code)}) << i;
                advance(hold - 0.01);
            } else {
                advance(hold);
            }
            fake.keyMonitor->release(code);
            advance(period - hold);
        }
        advance(Keystrokes::hideDelay - period - 0.01);
        EXPECT_EQ(panel->alphaValue, 1.0) << "up until 1.8 s after the last key";
        advance(0.02 + Keystrokes::fadeDuration);
        EXPECT_FALSE(panel->visible);
        EXPECT_FALSE(combo());
    }
}

TEST_F(KeystrokesTest, AKeyDuringTheFadeStopsItAndHidesOnlyAfterItsOwnFade)
{
    press(kC, Ctrl);
    advance(1.8 + 0.1);
    ASSERT_TRUE(keys.fading());
    ASSERT_LT(panel->alphaValue, 1.0);

    press(kV, Ctrl);
    EXPECT_FALSE(keys.fading());
    EXPECT_EQ(panel->alphaValue, 1.0) << "back at once";
    advance(0.3); // the interrupted fade would have ended here
    EXPECT_TRUE(panel->visible);
    EXPECT_EQ(panel->alphaValue, 1.0);
    EXPECT_EQ(combo()->label, "لصق");

    advance(1.8 - 0.3 + 0.35);
    EXPECT_FALSE(panel->visible);
    EXPECT_FALSE(combo());
}

TEST_F(KeystrokesTest, ShownCentredOnTheScreenUnderThePointer)
{
    fake.screens->list = {{"left", QRectF(0, 0, 1920, 1080), 1}, {"right", QRectF(1920, -200, 1280, 1024), 1}};
    fake.input->state.pointer = {2500, 300};
    press(kC, Ctrl);
    EXPECT_EQ(panel->frame, (Rect{1920 + 640 - 450, -200 + 70, 900, 160}));

    fake.input->state.pointer = {100, 100};
    press(kV, Ctrl);
    EXPECT_EQ(panel->frame, (Rect{960 - 450, 70, 900, 160}));

    fake.input->state.pointer = {-5000, 0}; // between screens: the primary one
    fake.screens->list = {{"right", QRectF(1920, -200, 1280, 1024), 1}, {"left", QRectF(0, 0, 1920, 1080), 1}};
    press(kZ, Ctrl);
    EXPECT_EQ(panel->frame, (Rect{960 - 450, 70, 900, 160}));

    panel->orderOut();
    fake.screens->list.clear();
    press(kA, Ctrl);
    EXPECT_FALSE(panel->visible) << "without a screen nothing is shown";
}

TEST_F(KeystrokesTest, TheMonitorFollowsSetActive)
{
    keys.setActive(true);
    EXPECT_EQ(fake.keyMonitor->installCalls, 1) << "installed once";

    press(kC, Ctrl);
    ASSERT_TRUE(panel->visible);
    keys.setActive(false);
    EXPECT_FALSE(keys.isActive());
    EXPECT_FALSE(panel->visible) << "ordered out at once, without a fade";
    press(kV, Ctrl);
    EXPECT_EQ(combo()->label, "نسخ") << "no keys reach a removed monitor";
    keys.setActive(false);
    EXPECT_EQ(fake.keyMonitor->removeCalls, 1);

    advance(3);
    EXPECT_FALSE(combo()) << "the pending hide still empties the model";

    fake.keyMonitor->canInstall = false;
    EXPECT_FALSE(keys.trusted());
    keys.setActive(true);
    EXPECT_FALSE(keys.isActive());
    EXPECT_EQ(fake.keyMonitor->installCalls, 1) << "not tried without trust";
}

TEST_F(KeystrokesTest, AHeldKeyRepeatsAtTheServersPaceUntilItComesUp)
{
    fake.keyMonitor->repeat = {0.5, 0.1};
    fake.keyMonitor->hold(kZ, Ctrl);
    EXPECT_EQ(combo()->count, 1);
    advance(0.45);
    EXPECT_EQ(combo()->count, 1) << "nothing before the repeat delay";
    advance(0.1);
    EXPECT_EQ(combo()->count, 2);
    advance(2.0);
    EXPECT_EQ(combo()->count, 22) << "one more every interval";
    EXPECT_FALSE(keys.fading()) << "the capsule stays while the key is down";
    EXPECT_EQ(combo()->label, "تراجع");

    fake.keyMonitor->release(kZ);
    advance(1.0);
    EXPECT_EQ(combo()->count, 22) << "the release ends it";
    advance(1.0);
    EXPECT_TRUE(keys.fading()) << "and the capsule leaves as after any key";
}

TEST_F(KeystrokesTest, OnlyTheNewestKeyRepeatsAndOnlyWhereItWentDown)
{
    fake.keyMonitor->repeat = {0.5, 0.1};
    fake.keyMonitor->hold(kZ, Ctrl);
    fake.keyMonitor->hold(kC, Ctrl);
    advance(0.75);
    EXPECT_EQ(combo()->signature(), "CtrlC");
    EXPECT_EQ(combo()->count, 4) << "the newer key repeats, the older stopped";

    // A key the server does not repeat stops the repeat, as it does on the server.
    fake.keyMonitor->hold(kControlL, Ctrl);
    advance(1.0);
    EXPECT_EQ(combo()->count, 4);

    // Held no longer where it went down (the focus moved, another client took the keyboard).
    fake.keyMonitor->hold(kV, Ctrl);
    advance(0.65);
    EXPECT_EQ(combo()->count, 3);
    fake.keyMonitor->held.erase(kV);
    advance(1.0);
    EXPECT_EQ(combo()->count, 3);

    // Keys that are not shown do not repeat into the capsule either.
    fake.keyMonitor->hold(kA);
    advance(1.0);
    EXPECT_EQ(combo()->signature(), "CtrlV");

    // No repeat after the monitor is removed.
    fake.keyMonitor->hold(kZ, Ctrl);
    keys.setActive(false);
    fake.keyMonitor->onKey = nullptr;
    advance(1.0);
    EXPECT_EQ(combo()->count, 1);
}
