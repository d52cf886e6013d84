// The borrowed clipboard: keystrokes per window, the waits, the grab's polls, the transaction.

#include "TextFixture.h"

#include <QBuffer>
#include <QImage>

using namespace brixol;

namespace {

constexpr std::uint32_t C = 'c', V = 'v', Home = 0xff50;
constexpr std::uint8_t Ctrl = KeyStroke::Control, Shift = KeyStroke::Shift;

TEST(Keys, TheStrokeDependsOnTheWindowClass)
{
    struct Case {
        std::optional<QString> cls;
        Chord chord;
        std::optional<KeyStroke> stroke;
    };
    const Case cases[] = {
        {QString("Gedit"), Chord::copy, KeyStroke{C, Ctrl}},
        {QString("Gedit"), Chord::paste, KeyStroke{V, Ctrl}},
        {QString("Gedit"), Chord::selectToLineStart, KeyStroke{Home, Shift}},
        {QString("st-256color"), Chord::copy, KeyStroke{C, std::uint8_t(Ctrl | Shift)}},
        {QString("st-256color"), Chord::paste, KeyStroke{V, std::uint8_t(Ctrl | Shift)}},
        {QString("st-256color"), Chord::selectToLineStart, std::nullopt},
        // XTerm copies on selection only: no Ctrl+C (an interrupt), nor anything else.
        {QString("XTerm"), Chord::copy, std::nullopt},
        {QString("XTerm"), Chord::paste, std::nullopt},
        // A class that cannot be read may be a terminal's.
        {std::nullopt, Chord::copy, std::nullopt},
        {std::nullopt, Chord::paste, std::nullopt},
        // Matched exactly: a program with another spelling is no terminal of the table.
        {QString("xterm-like-editor"), Chord::copy, KeyStroke{C, Ctrl}},
        {QString("ST-256COLOR"), Chord::copy, KeyStroke{C, Ctrl}},
        {QString("Konsole"), Chord::copy, KeyStroke{C, std::uint8_t(Ctrl | Shift)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Keys::strokeFor(c.chord, c.cls), c.stroke)
            << c.cls.value_or("(unreadable)").toStdString() << " " << int(c.chord);
}

struct GrabRig : TextRig {
    std::optional<std::optional<QString>> result;
    double resultAt = -1;

    void grab()
    {
        tools.clip().grabSelection([this](std::optional<QString> t) {
            result = t;
            resultAt = now();
        });
    }
};

using Timeline = TextFixture;

TEST_F(Timeline, GrabCases)
{
    struct Case {
        const char* name;
        std::function<void(GrabRig&)> setUp;
        std::optional<QString> expected;
        double after; // seconds from the call to the completion
        int keyPosts;
    };
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    const Case cases[] = {
        {"nothing selected: nothing after 13 polls", [](GrabRig& t) { t.copies(std::nullopt); }, std::nullopt, 0.33, 1},
        {"a selection: its text at the first poll", [](GrabRig& t) { t.copies("سلام"); }, QString("سلام"), 0.03, 1},
        {"an image-only copy: nothing at the first changed poll",
         [image](GrabRig& t) {
             t.fp.keyPoster->onPost = [&t, image](const KeyStroke&) { t.fp.clipboard->setImage(image); };
         },
         std::nullopt, 0.03, 1},
        {"XTerm gets no key: nothing at once",
         [](GrabRig& t) {
             t.copies("x");
             t.fp.activeWindow->classes[editor] = "XTerm";
         },
         std::nullopt, 0, 0},
        {"an unreadable class gets no key",
         [](GrabRig& t) {
             t.copies("x");
             t.fp.activeWindow->classes.clear();
         },
         std::nullopt, 0, 0},
    };
    for (const Case& c : cases) {
        GrabRig t;
        c.setUp(t);
        const double start = t.now();
        t.grab();
        t.fp.scheduler->advance(1.0);
        ASSERT_TRUE(t.result.has_value()) << c.name;
        EXPECT_EQ(*t.result, c.expected) << c.name;
        EXPECT_NEAR(t.resultAt - start, c.after, 1e-9) << c.name;
        EXPECT_EQ(int(t.fp.keyPoster->posted.size()), c.keyPosts) << c.name;
        EXPECT_EQ(t.pauses, std::vector<double>{2.0}) << c.name << ": the box is paused for the copy";
    }
}

TEST_F(Timeline, ModifiersHeldDelayTheActionToTheTryLimit)
{
    int runs = 0;
    double ranAt = -1;
    fp.input->state.modifiers = InputSnapshot::Control;
    const double start = now();
    tools.keys().afterModifiersReleased(&tools, [&] {
        ++runs;
        ranAt = now();
    });
    fp.scheduler->advance(2.0);
    EXPECT_EQ(runs, 1);
    EXPECT_NEAR(ranAt - start, 1.025, 1e-9) << "Ctrl held for 2 s";

    runs = 0;
    fp.input->state.modifiers = InputSnapshot::Shift;
    tools.keys().afterModifiersReleased(&tools, [&] { ++runs; });
    fp.scheduler->advance(0.1);
    fp.input->state.modifiers = 0; // Caps Lock and the layout group never show here
    fp.scheduler->advance(0.03);
    EXPECT_EQ(runs, 1);
    fp.scheduler->advance(2);
    EXPECT_EQ(runs, 1);
}

TEST_F(Timeline, ARunWhileOneIsInFlightIsRefusedAndTouchesNothing)
{
    // The first borrowing's snapshot is still being read: the owner has not answered yet.
    fp.clipboard->deferred = true;
    int ready = 0;
    ASSERT_TRUE(tools.clip().begin(&tools, [&] { ++ready; }));
    EXPECT_TRUE(tools.clip().busy());
    EXPECT_EQ(ready, 0);
    const int captures = fp.clipboard->captures;
    const auto count = fp.clipboard->count;
    int refusedReady = 0;
    EXPECT_FALSE(tools.clip().begin(&tools, [&] { ++refusedReady; }));
    EXPECT_EQ(fp.clipboard->captures, captures);
    EXPECT_EQ(fp.clipboard->count, count);

    fp.clipboard->answer();
    EXPECT_EQ(ready, 1);
    EXPECT_FALSE(tools.clip().begin(&tools, [&] { ++refusedReady; })) << "refused while the snapshot is held";
    fp.clipboard->answer();
    EXPECT_EQ(refusedReady, 0);
    tools.clip().end();
    EXPECT_EQ(fp.clipboard->content.text, QString("the user's"));
    EXPECT_TRUE(tools.clip().begin(&tools, [] {})) << "open again once the first is over";
}

TEST_F(Timeline, ABorrowingWhoseToolIsGoneBeforeTheSnapshotTouchesNothing)
{
    fp.clipboard->deferred = true;
    bool ready = false;
    {
        QObject tool;
        ASSERT_TRUE(tools.clip().begin(&tool, [&] { ready = true; }));
    }
    fp.clipboard->answer();
    EXPECT_FALSE(ready);
    EXPECT_FALSE(tools.clip().busy()) << "the transaction closed itself";
    EXPECT_EQ(fp.clipboard->content.text, QString("the user's"));
    EXPECT_EQ(fp.clipboard->writes + fp.clipboard->clears, 0);
}

TEST_F(Timeline, PasteRestoresAfterPointFourSecondsUnlessAnotherProgramCopied)
{
    ASSERT_TRUE(tools.clip().begin(&tools, [] {}));
    bool closed = false;
    tools.clip().pasteAndEnd("pasted", [&] { closed = true; });
    EXPECT_EQ(fp.clipboard->content.text, QString("pasted"));
    ASSERT_EQ(fp.keyPoster->posted.size(), 1u);
    EXPECT_EQ(fp.keyPoster->posted[0], (KeyStroke{V, Ctrl}));
    fp.scheduler->advance(0.39);
    EXPECT_EQ(fp.clipboard->content.text, QString("pasted"));
    EXPECT_TRUE(tools.clip().busy());
    fp.scheduler->advance(0.02);
    EXPECT_EQ(fp.clipboard->content.text, QString("the user's"));
    EXPECT_TRUE(closed);
    EXPECT_FALSE(tools.clip().busy());

    // The user copies something else within the 0.4 s: that copy survives.
    ASSERT_TRUE(tools.clip().begin(&tools, [] {}));
    tools.clip().pasteAndEnd("pasted again");
    fp.scheduler->advance(0.2);
    fp.clipboard->offerText("copied meanwhile");
    fp.scheduler->advance(0.5);
    EXPECT_EQ(fp.clipboard->content.text, QString("copied meanwhile"));
    EXPECT_FALSE(tools.clip().busy());
}

// The desktop refuses a claim of the clipboard when another client's claim is newer; pasting
// then would paste that client's content into the user's document.
TEST_F(Timeline, ARefusedWriteIsTriedAgainAndWithoutItNothingIsPasted)
{
    for (const int refusals : {1, Clip::maxWriteTries - 1, Clip::maxWriteTries}) {
        SCOPED_TRACE(refusals);
        const bool takes = refusals < Clip::maxWriteTries;
        fp.keyPoster->posted.clear();
        fp.clipboard->offerText("the user's");
        ASSERT_TRUE(tools.clip().begin(&tools, [] {}));
        fp.clipboard->refusals = refusals;
        bool closed = false;
        tools.clip().pasteAndEnd("pasted", [&] { closed = true; });
        EXPECT_TRUE(fp.keyPoster->posted.empty()) << "no paste before the text is on the clipboard";
        fp.scheduler->advance(Clip::writeRetry * refusals + 0.001);
        EXPECT_EQ(fp.keyPoster->posted.size(), takes ? 1u : 0u);
        EXPECT_EQ(fp.clipboard->content.text, QString(takes ? "pasted" : "the user's"));
        EXPECT_EQ(closed, !takes) << "closed at once when it never takes, else after the restore";
        fp.scheduler->advance(Clip::restoreDelay + 0.01);
        EXPECT_TRUE(closed);
        EXPECT_FALSE(tools.clip().busy());
        EXPECT_EQ(fp.clipboard->content.text, QString("the user's"));
    }
}

TEST_F(Timeline, AConcealedSnapshotIsNeverPublishedAgain)
{
    fp.clipboard->offer({{"text/plain", "x-kde-passwordManagerHint"}, QString("hunter2"), {}, {}},
                        {{"x-kde-passwordManagerHint", "secret"}});
    ASSERT_TRUE(tools.clip().begin(&tools, [] {}));
    EXPECT_TRUE(tools.clip().held().concealed);
    EXPECT_EQ(fp.clipboard->dataReads, 0) << "the secret is not even read";
    copies("selected");
    std::optional<QString> got;
    tools.clip().grabSelection([&](std::optional<QString> t) { got = t; });
    fp.scheduler->advance(0.1);
    tools.clip().end();
    EXPECT_TRUE(fp.clipboard->content.types.isEmpty());
    EXPECT_FALSE(fp.clipboard->content.text.has_value());
    EXPECT_EQ(fp.clipboard->clears, 1);
}

TEST_F(Timeline, SnapshotKeepsEveryTypeInOrderWithinItsBounds)
{
    auto snapshot = [this] {
        ClipSnapshot snap;
        tools.clip().snapshot([&](ClipSnapshot s) { snap = std::move(s); });
        return snap;
    };
    const std::map<QString, QByteArray> bytes{{"text/html", "<b>x</b>"}, {"image/png", QByteArray(10, 'p')}};
    // The selection's protocol targets and Qt's converted names are no content to give back.
    fp.clipboard->offer({{"TARGETS", "text/html", "text/plain", "application/x-qt-image", "image/png", "TIMESTAMP"},
                         QString("x"),
                         {},
                         {}},
                        bytes);
    ClipSnapshot snap = snapshot();
    ASSERT_EQ(snap.items.size(), 1u);
    ASSERT_EQ(snap.items[0].formats.size(), 3u);
    EXPECT_EQ(snap.items[0].formats[0], (std::pair<QString, QByteArray>{"text/html", "<b>x</b>"}));
    EXPECT_EQ(snap.items[0].formats[1], (std::pair<QString, QByteArray>{"text/plain", "x"}));
    EXPECT_EQ(snap.items[0].formats[2].first, "image/png");

    fp.clipboard->offerText("other");
    tools.clip().restore(snap);
    EXPECT_EQ(fp.clipboard->content.types, (QStringList{"text/html", "text/plain", "image/png"}));
    EXPECT_EQ(fp.clipboard->raw.at("text/html"), "<b>x</b>");

    // An empty clipboard snapshots as nothing and restores as empty.
    fp.clipboard->clear();
    snap = snapshot();
    EXPECT_TRUE(snap.items.empty());
    fp.clipboard->offerText("other");
    tools.clip().restore(snap);
    EXPECT_TRUE(fp.clipboard->content.types.isEmpty());

    // A type past the byte limit is left out; the others are kept.
    fp.clipboard->offer({{"text/plain", "image/png"}, QString("x"), {}, {}},
                        {{"image/png", QByteArray(Clip::maxSnapshotBytes, 'p')}});
    snap = snapshot();
    ASSERT_EQ(snap.items.at(0).formats.size(), 1u);
    EXPECT_EQ(snap.items[0].formats[0].first, "text/plain");
}

} // namespace
