// The teleprompter's controller with the fake platform: the scroll as a timeline on a hand-driven
// clock, keys, the wheel, placement and its stored origin.

#include "prompter/Prompter.h"
#include "platform/fake/Fakes.h"
#include "ui/Panels.h"

#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace brixol;

namespace {

constexpr std::uint8_t Ctrl = InputSnapshot::Control;
constexpr std::uint8_t Shift = InputSnapshot::Shift;
constexpr std::uint8_t kSpace = 65, kEsc = 9, kDown = 116, kUp = 111, kA = 38, kX = 53, kC = 54, kV = 55, kQ = 24,
                       kInsert = 118;

class FakePrompterSurface final : public PrompterSurface {
public:
    void setFrame(const Rect& f) override { frame_ = f; }
    Rect frame() const override { return frame_; }
    void orderFront() override
    {
        visible = true;
        ++fronts;
    }
    void orderOut() override { visible = false; }
    bool isVisible() const override { return visible; }
    void takeFocus() override { focused = true; }
    bool hasFocus() const override { return focused; }
    void edit(Edit command) override { edits.push_back(command); }
    void focusEditor() override { ++editorFocus; }
    QWindow& window() override { return window_; }
    // An editor of its own text: an insertion replaces the selection and is reported as the
    // real editor reports its edits.
    void insertText(const QString& t) override
    {
        const qsizetype from = std::min(caret, anchor), n = std::abs(caret - anchor);
        content.replace(from, n, t);
        caret = anchor = from + t.size();
        inserts.push_back(t);
        if (changed)
            changed(from, n, t);
    }
    qsizetype selectedLength() const override { return std::abs(caret - anchor); }
    void placeCaret(qsizetype position) override { caret = anchor = position; }
    QString editorContent() const override { return content; }

    Rect frame_;
    QString content;
    qsizetype caret = 0, anchor = 0;
    std::vector<QString> inserts;
    std::function<void(qsizetype, qsizetype, const QString&)> changed;
    bool visible = false;
    bool focused = false;
    int fronts = 0;
    int editorFocus = 0;
    std::vector<Edit> edits;
    QWindow window_;
};

struct PrompterTest : ::testing::Test {
    FakePlatform fake;
    Settings s{*fake.defaults, *fake.loginItem};
    FakeTickSource scrollTick;
    FakePrompterSurface* panel = nullptr;
    std::unique_ptr<Prompter> prompter = make();

    std::unique_ptr<Prompter> make()
    {
        return std::make_unique<Prompter>(fake.platform, s, scrollTick, [this](PrompterModel&, Prompter&) {
            auto p = std::make_unique<FakePrompterSurface>();
            panel = p.get();
            return p;
        });
    }
    PrompterModel& m() { return prompter->model(); }

    // `seconds` of beats at 60 a second.
    void play(double seconds, double beatsPerSecond = 60)
    {
        const int beats = int(std::lround(seconds * beatsPerSecond));
        for (int i = 0; i < beats; ++i) {
            fake.clock->t += 1.0 / beatsPerSecond;
            scrollTick.tick();
        }
    }
    void open(const QString& script = "سطر")
    {
        s.setPrompterText(script);
        prompter->show();
        fake.scheduler->runPending();
    }
    // The fake editor takes the text it is handed, and reports it and its edits as the view does.
    void wireEditor()
    {
        panel->changed = [this](qsizetype at, qsizetype n, const QString& t) { prompter->editorChanged(at, n, t); };
        QObject::connect(prompter.get(), &Prompter::editorTextChanged, prompter.get(), [this] {
            const qsizetype before = panel->content.size();
            panel->content = prompter->editorText();
            panel->caret = panel->anchor = 0;
            prompter->editorChanged(0, before, panel->content);
        });
    }
};

} // namespace

TEST_F(PrompterTest, OneSecondAtFortyMovesFortyPointsAndStopsAtTheEnd)
{
    open();
    m().setContentHeight(1000);
    m().setPlaying(true);
    play(1);
    EXPECT_NEAR(m().offset(), 40, 1e-9);

    // The next step would reach the end: playing stops and the text stays where it was.
    m().setContentHeight(41);
    play(1.0 / 60);
    EXPECT_NEAR(m().offset(), 40 + 40.0 / 60, 1e-9);
    play(1.0 / 60);
    EXPECT_FALSE(m().playing());
    const double last = m().offset();
    EXPECT_LT(last, 41);

    // Space starts it again; it stops again at the next tick, not moving.
    panel->focused = true;
    EXPECT_TRUE(prompter->key(kSpace, 0));
    EXPECT_TRUE(m().playing());
    play(1.0 / 60);
    EXPECT_FALSE(m().playing());
    EXPECT_EQ(m().offset(), last);
}

TEST_F(PrompterTest, TheScrollKeepsSixtyTicksWhateverTheBeat)
{
    open();
    m().setContentHeight(1e6);
    m().setPlaying(true);
    play(1, 120); // a beat twice as fast still scrolls 60 ticks a second
    EXPECT_NEAR(m().offset(), 40, 1e-6);

    // A late wake runs one tick and makes up nothing.
    fake.clock->t += 0.5;
    scrollTick.tick();
    EXPECT_NEAR(m().offset(), 40 + 40.0 / 60, 1e-6);

    // Nothing moves while editing or paused.
    m().setEditing(true);
    play(0.5);
    m().setEditing(false);
    m().setPlaying(false);
    play(0.5);
    EXPECT_NEAR(m().offset(), 40 + 40.0 / 60, 1e-6);
}

TEST_F(PrompterTest, ARepeatedShowKeepsOneBeatAndOneKeyHandler)
{
    open();
    prompter->show();
    prompter->show();
    fake.scheduler->runPending();
    m().setContentHeight(1000);
    panel->focused = true;
    EXPECT_TRUE(prompter->key(kSpace, 0));
    EXPECT_TRUE(m().playing()) << "one handler: one press, one flip";
    play(1);
    EXPECT_NEAR(m().offset(), 40, 1e-9);

    prompter->hide();
    EXPECT_FALSE(scrollTick.running());
    EXPECT_FALSE(m().playing());
    EXPECT_FALSE(prompter->key(kSpace, 0)) << "no key handler after hide()";
    EXPECT_FALSE(prompter->wheel({0, -120}, {}));
}

TEST_F(PrompterTest, ClosingOrdersOutAfterTheFadeUnlessReopened)
{
    open();
    EXPECT_TRUE(m().shown());
    prompter->hide();
    EXPECT_FALSE(m().shown());
    fake.scheduler->advance(0.1);
    EXPECT_TRUE(panel->visible);
    prompter->show(); // within 0.22 s
    fake.scheduler->advance(1);
    EXPECT_TRUE(panel->visible);
    EXPECT_TRUE(m().shown());

    prompter->hide();
    fake.scheduler->advance(0.21);
    EXPECT_TRUE(panel->visible);
    fake.scheduler->advance(0.02);
    EXPECT_FALSE(panel->visible);

    // Toggle: a panel still fading out is shown again; an open one closes.
    prompter->hide();
    panel->visible = true;
    prompter->toggle();
    fake.scheduler->runPending();
    EXPECT_TRUE(m().shown());
    prompter->toggle();
    EXPECT_FALSE(m().shown());
}

TEST_F(PrompterTest, KeysBySpeedAndOnlyWhileFocused)
{
    open();
    panel->focused = false;
    EXPECT_FALSE(prompter->key(kSpace, 0)) << "keys typed elsewhere are left alone";
    EXPECT_FALSE(m().playing());

    panel->focused = true;
    s.setPrompterSpeed(40);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(prompter->key(kDown, 0));
    EXPECT_EQ(s.prompterSpeed(), 10);
    EXPECT_TRUE(prompter->key(kDown, 0));
    EXPECT_EQ(s.prompterSpeed(), 10);
    s.setPrompterSpeed(220);
    EXPECT_TRUE(prompter->key(kUp, 0));
    EXPECT_EQ(s.prompterSpeed(), 220);
    EXPECT_FALSE(prompter->key(kQ, 0));

    EXPECT_TRUE(prompter->key(kEsc, 0));
    EXPECT_FALSE(m().shown());
}

TEST_F(PrompterTest, WhileEditingCtrlKeysEditAndEscCloses)
{
    open("");
    EXPECT_TRUE(m().editing()) << "an empty script opens the editor";
    EXPECT_EQ(panel->editorFocus, 1) << "with the keys";
    panel->focused = true;
    EXPECT_TRUE(prompter->key(kV, Ctrl));
    EXPECT_TRUE(prompter->key(kInsert, Shift));
    EXPECT_TRUE(prompter->key(kA, Ctrl | InputSnapshot::Shift));
    EXPECT_TRUE(prompter->key(kX, Ctrl));
    EXPECT_TRUE(prompter->key(kC, Ctrl));
    using E = PrompterSurface::Edit;
    EXPECT_EQ(panel->edits, (std::vector<E>{E::SelectAll, E::Cut, E::Copy}));
    ASSERT_EQ(fake.clipboard->pastes.size(), 2u) << "Ctrl+V and Shift+Insert ask the clipboard, not the editor";
    for (const auto& p : fake.clipboard->pastes)
        EXPECT_EQ(p.from, Clipboard::Source::clipboard);
    EXPECT_FALSE(prompter->key(kInsert, 0));
    EXPECT_FALSE(prompter->key(kV, 0));
    EXPECT_FALSE(prompter->key(kSpace, 0));
    EXPECT_FALSE(prompter->key(kEsc, Ctrl));
    EXPECT_TRUE(m().shown());
    EXPECT_FALSE(prompter->wheel({0, -120}, {})) << "the editor scrolls itself";
    EXPECT_TRUE(prompter->key(kEsc, 0));
    EXPECT_FALSE(m().shown()) << "Esc closes the teleprompter while editing too";
}

TEST_F(PrompterTest, TheEditorGetsTheKeysWheneverItOpens)
{
    const struct {
        const char* name;
        QString script;
        std::function<void(PrompterTest&)> act;
        int focusCalls;
    } cases[] = {
        {"opened with an empty script", "", [](PrompterTest&) {}, 1},
        {"opened with a script: the reader", "سطر", [](PrompterTest&) {}, 0},
        {"the pencil", "سطر", [](PrompterTest& t) { t.prompter->editOrDone(); }, 1},
        {"the pencil, then done", "سطر",
         [](PrompterTest& t) {
             t.prompter->editOrDone();
             t.prompter->editOrDone();
         },
         1},
        {"reopened while editing", "سطر",
         [](PrompterTest& t) {
             t.prompter->editOrDone();
             t.prompter->hide();
             t.prompter->show();
         },
         2},
    };
    for (const auto& c : cases) {
        prompter.reset();
        prompter = make();
        open(c.script);
        c.act(*this);
        EXPECT_EQ(panel->editorFocus, c.focusCalls) << c.name;
    }
}

TEST_F(PrompterTest, EditsBecomeTheScriptAndACutPasteIsTold)
{
    std::vector<QString> notices;
    prompter->setNotice([&](const QString&, const QString& title, const QString&) { notices.push_back(title); });
    const qsizetype max = Settings::maxPrompterTextLength;
    const struct {
        const char* name;
        bool editing;
        QString typed;
        qsizetype stored;
        bool told;
    } cases[] = {
        {"a word", true, "كلمة", 4, false},
        {"a script of the longest length", true, QString(max, QChar('a')), max, false},
        {"a paste past the end", true, QString(max + 200'000, QChar('a')), max, true},
        {"the editor emptied as it hides", false, "", 3, false},
    };
    for (const auto& c : cases) {
        s.setPrompterText("سطر");
        m().setEditing(c.editing);
        notices.clear();
        prompter->edited(c.typed);
        EXPECT_EQ(s.prompterText().size(), c.stored) << c.name;
        EXPECT_EQ(notices.size(), c.told ? 1u : 0u) << c.name;
    }
}

TEST_F(PrompterTest, EditsReachTheScriptAsTheStretchThatChanged)
{
    const QString base = "أول\nثان";
    open(base);
    wireEditor();
    prompter->editOrDone();
    EXPECT_EQ(panel->content, base) << "the editor holds the script";
    EXPECT_EQ(s.prompterText(), base) << "and taking it in was no edit";
    const struct {
        const char* name;
        qsizetype at, removed;
        QString added;
        QString script;
    } cases[] = {
        {"a letter typed", 3, 0, "ى", "أولى\nثان"},
        {"a line feed deleted", 3, 1, "", "أولثان"},
        {"a selection replaced by a paste of lines", 0, 3, "١\n٢", "١\n٢\nثان"},
        {"everything deleted", 0, 7, "", ""},
        // The editor and the script apart (nothing should do that): the editor's text wins.
        {"an edit past the script's end", 6, 5, "x", "ما في المحرر"},
    };
    for (const auto& c : cases) {
        s.setPrompterText(base); // set elsewhere while editing: the editor takes it, no edit
        ASSERT_EQ(s.prompterText(), base) << c.name;
        ASSERT_EQ(panel->content, base) << c.name;
        panel->content = c.script; // what the editor shows after the edit
        prompter->editorChanged(c.at, c.removed, c.added);
        EXPECT_EQ(s.prompterText(), c.script) << c.name;
    }
    s.setPrompterText(base);
    prompter->editOrDone();
    EXPECT_EQ(panel->content, "") << "the editor let go of the script";
    EXPECT_EQ(s.prompterText(), base) << "which stays";
}

TEST_F(PrompterTest, APasteLandsAtTheCaretWhenTheClipboardAnswersIfTheEditorIsStillOpen)
{
    const qsizetype max = Settings::maxPrompterTextLength;
    const struct {
        const char* name;
        QString script;
        qsizetype caret, anchor;
        std::optional<QString> clip;
        std::function<void(PrompterTest&)> act; // between the key or click and the answer
        QString stored;
        bool told;
        bool middle = false; // the middle button at position 4, not Ctrl+V
    } cases[] = {
        {"Ctrl+V at the caret", "أول ثان", 4, 4, "نص ", {}, "أول نص ثان", false},
        {"Ctrl+V over a selection", "أول ثان", 0, 3, "نص", {}, "نص ثان", false},
        {"the middle button: the selection, where it was pressed",
         "أول ثان",
         0,
         3,
         "مختار",
         {},
         "أول مختارثان",
         false,
         true},
        {"the editor closed before the answer", "أول", 3, 3, "نص", [](PrompterTest& t) { t.prompter->editOrDone(); },
         "أول", false},
        {"the teleprompter closed before the answer", "أول", 3, 3, "نص", [](PrompterTest& t) { t.prompter->hide(); },
         "أول", false},
        {"no text offered", "أول", 3, 3, std::nullopt, {}, "أول", false},
        {"past the longest script: the paste is cut, the text after the caret kept",
         "أب",
         1,
         1,
         QString(max, QChar('x')),
         {},
         "أ" + QString(max - 2, QChar('x')) + "ب",
         true},
        {"a selected script makes room for a paste as long",
         QString(max, QChar('a')),
         max,
         0,
         QString(max, QChar('b')),
         {},
         QString(max, QChar('b')),
         false},
        {"a letter of two halves is not split",
         QString(max - 1, QChar('a')),
         max - 1,
         max - 1,
         "😀",
         {},
         QString(max - 1, QChar('a')),
         true},
    };
    std::vector<QString> notices;
    for (const auto& c : cases) {
        prompter.reset();
        prompter = make();
        prompter->setNotice([&](const QString&, const QString& title, const QString&) { notices.push_back(title); });
        notices.clear();
        open(c.script);
        wireEditor();
        prompter->editOrDone();
        ASSERT_TRUE(m().editing()) << c.name;
        panel->caret = c.caret;
        panel->anchor = c.anchor;
        panel->focused = true;
        // The middle button's source is the other selection: the clipboard holds something else.
        fake.clipboard->offer({{"text/plain"}, c.middle ? std::optional<QString>("غيره") : c.clip, {}, {}});
        fake.clipboard->selection = c.middle ? c.clip : std::optional<QString>("غيره");
        if (c.middle)
            EXPECT_TRUE(prompter->pasteSelectionAt(4)) << c.name;
        else
            EXPECT_TRUE(prompter->key(kV, Ctrl)) << c.name;
        ASSERT_EQ(fake.clipboard->pastes.size(), 1u) << c.name;
        if (c.act)
            c.act(*this);
        EXPECT_GE(fake.clipboard->pastes[0].maxBytes, 3 * max) << c.name << ": room for the longest script";
        EXPECT_EQ(s.prompterText(), c.script) << c.name << ": nothing before the owner answers";
        fake.clipboard->answerPastes();
        EXPECT_EQ(s.prompterText(), c.stored) << c.name;
        if (m().editing()) {
            EXPECT_EQ(panel->content, c.stored) << c.name;
        }
        EXPECT_EQ(notices.size(), c.told ? 1u : 0u) << c.name;
    }
    prompter->editOrDone();
    EXPECT_FALSE(prompter->pasteSelectionAt(0)) << "the middle button pastes only into the open editor";
    EXPECT_TRUE(fake.clipboard->pastes.empty());
}

TEST_F(PrompterTest, OpeningWithAScriptKeepsTheReaderWhereItWas)
{
    m().setOffset(55);
    open("  ");
    EXPECT_FALSE(m().editing()) << "spaces are a script";
    EXPECT_FALSE(m().playing());
    EXPECT_EQ(m().offset(), 55);
}

TEST_F(PrompterTest, WheelMovesByLinesOrPointsWithinTheText)
{
    open();
    s.setPrompterSize(30);
    m().setContentHeight(500);
    EXPECT_TRUE(prompter->wheel({0, -120}, {}));
    EXPECT_NEAR(m().offset(), 42, 1e-9) << "a notch is one line, 1.4 × size";
    EXPECT_TRUE(prompter->wheel({0, 0}, {0, -10}));
    EXPECT_NEAR(m().offset(), 52, 1e-9) << "a touchpad moves its points";
    prompter->wheel({0, 1200}, {});
    EXPECT_EQ(m().offset(), 0);
    prompter->wheel({0, -12000}, {});
    EXPECT_EQ(m().offset(), 500);
}

TEST_F(PrompterTest, BrokenStoredSpeedAndSizeAreClampedAtUse)
{
    struct Case {
        double speed, size;
        double usedSpeed, usedSize;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {{0, 5, 10, 18},     {-40, -3, 10, 18}, {1e9, 500, 220, 64},
                          {nan, nan, 40, 30}, {55, 31, 55, 31},  {220.9, 64, 220, 64}};
    open();
    for (const Case& c : cases) {
        fake.defaults->values.remove("prompterSpeed");
        s.setPrompterSpeed(c.speed);
        s.setPrompterSize(c.size);
        EXPECT_EQ(prompter->speed(), c.usedSpeed) << c.speed;
        EXPECT_EQ(prompter->size(), c.usedSize) << c.size;
        EXPECT_EQ(prompter->speedReadout(), int(c.usedSpeed));
        if (!std::isnan(c.speed)) {
            EXPECT_EQ(fake.defaults->values.value("prompterSpeed").toDouble(), c.speed) << "not rewritten";
        }

        m().setOffset(0);
        m().setContentHeight(10000);
        m().setPlaying(true);
        play(0.5);
        EXPECT_GE(m().offset(), 0);
        EXPECT_NEAR(m().offset(), 30 * c.usedSpeed / 60, 1e-6);
        m().setPlaying(false);
    }
    // The buttons start from the value in use.
    s.setPrompterSpeed(0);
    prompter->faster();
    EXPECT_EQ(s.prompterSpeed(), 20);
    s.setPrompterSize(500);
    prompter->smaller();
    EXPECT_EQ(s.prompterSize(), 61);
}

TEST_F(PrompterTest, SizeButtonsStepByThreeWithinRange)
{
    s.setPrompterSize(30);
    std::vector<double> got;
    for (int i = 0; i < 5; ++i) {
        prompter->smaller();
        got.push_back(s.prompterSize());
    }
    EXPECT_EQ(got, (std::vector<double>{27, 24, 21, 18, 18}));
    s.setPrompterSize(30);
    for (int i = 0; i < 11; ++i)
        prompter->larger();
    EXPECT_EQ(s.prompterSize(), 63);
    prompter->larger();
    EXPECT_EQ(s.prompterSize(), 64);
}

TEST_F(PrompterTest, BarButtonsSetPlayingAndEditingTogether)
{
    open();
    m().setEditing(true);
    prompter->playPause();
    EXPECT_TRUE(m().playing());
    EXPECT_FALSE(m().editing()) << "play leaves the editor and plays";
    prompter->editOrDone();
    EXPECT_TRUE(m().editing());
    EXPECT_FALSE(m().playing());
    prompter->editOrDone();
    EXPECT_FALSE(m().editing());
    EXPECT_FALSE(m().playing()) << "done does not start playing";

    m().setOffset(80);
    m().setPlaying(true);
    double from = -1;
    QObject::connect(&m(), &PrompterModel::restarted, [&](double f) { from = f; });
    prompter->restart();
    EXPECT_EQ(m().offset(), 0);
    EXPECT_FALSE(m().playing());
    EXPECT_EQ(from, 80);
}

TEST(PrompterOrigin, TextRoundTripsAndGarbageIsAbsent)
{
    for (Point p : {Point{0, 0}, Point{600, 812}, Point{-1920.5, 33.25}, Point{123456.75, -7}}) {
        const QString text = Prompter::formatOrigin(p);
        EXPECT_TRUE(text.startsWith('{') && text.contains(", ")) << text.toStdString();
        EXPECT_EQ(Prompter::parseOrigin(text), p) << text.toStdString();
    }
    EXPECT_EQ(Prompter::formatOrigin({600, 812}), "{600, 812}");
    EXPECT_EQ(Prompter::parseOrigin(" {1.5,2} "), (Point{1.5, 2}));
    for (const char* bad : {"", "{}", "{1}", "{1,}", "{a, b}", "1, 2", "{1, 2", "{1, 2, 3}", "{nan, 3}", "{inf, 1}",
                            "{1,5, 2}", "{0x10, 2}"})
        EXPECT_EQ(Prompter::parseOrigin(bad), std::nullopt) << bad;
}

TEST(PrompterOrigin, PlacementFromTheStoredPointOrAtTheTopOfThePointersScreen)
{
    // Two screens side by side, y up; the first has a 40-point panel at its top.
    const ScreenInfo first{"a", QRectF(0, 0, 1920, 1080), 1, QRectF(0, 0, 1920, 1040)};
    const ScreenInfo second{"b", QRectF(1920, 0, 1280, 1024), 1};
    const QList<ScreenInfo> screens{first, second};

    struct Case {
        const char* name;
        std::optional<Point> stored;
        Point pointer;
        Rect expected;
    };
    const Case cases[] = {
        {"nothing stored", std::nullopt, {100, 100}, {600, 1040 - 290 + 22, 720, 290}},
        {"stored on the first", Point{10, 20}, {2000, 100}, {10, 20, 720, 290}},
        {"stored on the second", Point{2500, 300}, {100, 100}, {2500, 300, 720, 290}},
        {"stored on no screen", Point{9000, 9000}, {2000, 100}, {1920 + 640 - 360, 1024 - 290 + 22, 720, 290}},
        {"pointer on no screen", std::nullopt, {-50, -50}, {600, 772, 720, 290}},
    };
    for (const Case& c : cases) {
        const Rect r = Prompter::placement(c.stored, screens, c.pointer);
        EXPECT_EQ(r.x, c.expected.x) << c.name;
        EXPECT_EQ(r.y, c.expected.y) << c.name;
        EXPECT_EQ(r.width, 720) << c.name;
        EXPECT_EQ(r.height, 290) << c.name;
    }

    // In X's pixels (y down from the primary's top): the panel's top edge 22 pixels above the
    // free area, so the card starts 8 below the 40-pixel top panel.
    const QRect x = ToolPanel::toX(Prompter::placement(std::nullopt, screens, {100, 100}), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(x, QRect(600, 40 - 22, 720, 290));
    EXPECT_EQ(x.top() + int(Prompter::margin), 48);
}

TEST_F(PrompterTest, ADraggedPanelReopensThereAlsoAfterARestart)
{
    fake.input->state.pointer = {100, 100};
    open();
    const Rect start = panel->frame();
    EXPECT_EQ(fake.defaults->stringValue("prompterOrigin"), Prompter::formatOrigin(start.origin()));

    prompter->dragBegin({700, 50});
    prompter->dragTo({760, 30});
    prompter->dragTo({800, 10}); // 100 right, 40 up
    prompter->dragEnd();
    EXPECT_EQ(panel->frame().origin(), (Point{start.x + 100, start.y + 40}));
    prompter->hide();
    fake.scheduler->advance(1);
    prompter->show();
    EXPECT_EQ(panel->frame().origin(), (Point{start.x + 100, start.y + 40}));

    prompter.reset();
    prompter = make();
    prompter->show();
    EXPECT_EQ(panel->frame().origin(), (Point{start.x + 100, start.y + 40}));

    fake.defaults->setValue("prompterOrigin", "garbage");
    prompter->show();
    EXPECT_EQ(panel->frame(), start) << "unparsable text counts as absent";
}

TEST_F(PrompterTest, HidingGivesTheFocusBackOnlyWhenItIsStillOurs)
{
    fake.activeWindow->active = 42;
    open();
    EXPECT_TRUE(panel->focused);
    prompter->hide();
    EXPECT_EQ(fake.activeWindow->activated, std::vector<ActiveWindow::Id>{42});

    fake.activeWindow->activated.clear();
    open();
    panel->focused = false; // the user clicked elsewhere
    prompter->hide();
    EXPECT_TRUE(fake.activeWindow->activated.empty());
}

TEST_F(PrompterTest, TheCardNeverClaimsWhatTheDesktopDidNotPromise)
{
    // Asked once, of the panel's window, when the panel is made for its first showing.
    EXPECT_TRUE(fake.captureExclusion->asked.empty());
    EXPECT_EQ(panel, nullptr) << "no window before anyone asks for the teleprompter";
    open();
    open();
    EXPECT_EQ(fake.captureExclusion->asked.size(), 1u);
    EXPECT_FALSE(m().hiddenFromCapture());
    fake.captureExclusion->answer = true;
    prompter = make();
    open();
    EXPECT_TRUE(m().hiddenFromCapture());
}

TEST_F(PrompterTest, TheEditorBreaksAVeryLongWordAnywhere)
{
    const std::pair<QString, bool> cases[] = {
        {"", false},
        {"كلمات عادية في سطر", false},
        {QString(199, QChar('x')), false},
        {QString(200, QChar('x')), true},
        {"بداية " + QString(5000, QChar(u'ب')) + " نهاية", true},
        {"كلمات عادية مرة أخرى", false},
    };
    for (const auto& [script, anywhere] : cases) {
        s.setPrompterText(script);
        EXPECT_EQ(prompter->breakAnywhere(), anywhere) << script.left(30).toStdString();
    }
}
