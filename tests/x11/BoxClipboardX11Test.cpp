// The box over the real CLIPBOARD selection of the private X server, filled by xclip and by a
// helper that marks its text as a password.

#include "box/BoxStore.h"
#include "platform/fake/Fakes.h"
#include "platform/linux/QtClipboard.h"
#include "platform/linux/SystemWallClock.h"
#include "settings/Settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>

using namespace brixol;

namespace {

class BoxX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs the private X server (scripts/xsession)";
    }

    BoxStore& make()
    {
        store.reset();
        store =
            std::make_unique<BoxStore>(BoxStore::Services{clipboard, watch, wall, scheduler, shotDefaults, settings},
                                       BoxStore::Places{tmp.filePath("Box"), tmp.path(), tmp.path()});
        return *store;
    }

    // Runs the event loop until the clipboard reports a change after `from`.
    bool changedSince(std::uint64_t from, int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (clipboard.changeCount() == from && t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        return clipboard.changeCount() != from;
    }

    void settle(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    // Polls once and runs the event loop until what the poll asked for is read.
    void poll()
    {
        store->pollClipboard();
        QElapsedTimer t;
        t.start();
        while (store->readingClipboard() && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(store->readingClipboard());
    }

    // The clipboard's whole content, read as the store reads it.
    ClipboardContent captured()
    {
        std::optional<ClipboardContent> got;
        QObject context;
        clipboard.capture(&context, {BoxStore::maxTextBytes, BoxStore::maxImageBytes},
                          [&got](ClipboardContent c) { got = std::move(c); });
        QElapsedTimer t;
        t.start();
        while (!got && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return got.value_or(ClipboardContent{});
    }

    // Copies with xclip (which keeps serving the selection in the background) and polls once.
    void xclip(const QStringList& args, const QByteArray& input)
    {
        const auto before = clipboard.changeCount();
        QProcess p;
        p.start("xclip", args);
        ASSERT_TRUE(p.waitForStarted());
        p.write(input);
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished());
        ASSERT_TRUE(changedSince(before)) << "no change seen for xclip " << args.join(' ').toStdString();
        // The change seen may be the end of the previous owner: wait until xclip's content is
        // there (its own change is counted by then).
        QElapsedTimer t;
        t.start();
        while (captured().types.isEmpty() && t.elapsed() < 20000)
            settle(20);
        poll();
    }

    QTemporaryDir tmp;
    QtClipboard clipboard;
    FakeDirectoryWatch watch;
    SystemWallClock wall;
    FakeClock clock;
    FakeScheduler scheduler{clock};
    MemoryDefaults shotDefaults;
    MemoryDefaults domain;
    FakeLoginItem login;
    Settings settings{domain, login};
    std::unique_ptr<BoxStore> store;
};

} // namespace

TEST_F(BoxX11, XclipCopiesOfTextImageAndFileAreRecordedAndSurviveARestart)
{
    BoxStore& s = make();
    xclip({"-selection", "clipboard"}, "copied with xclip");
    ASSERT_EQ(s.items().size(), 1);
    EXPECT_EQ(s.items().front().text, QString("copied with xclip"));

    const QString png = tmp.filePath("pic.png");
    QImage image(12, 7, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(png));
    QFile file(png);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    xclip({"-selection", "clipboard", "-t", "image/png"}, file.readAll());
    ASSERT_EQ(s.items().size(), 2);
    EXPECT_EQ(s.items().front().kind, BoxItem::Kind::image);
    EXPECT_EQ(s.items().front().w, 12);
    EXPECT_EQ(s.items().front().h, 7);

    xclip({"-selection", "clipboard", "-t", "text/uri-list"}, QUrl::fromLocalFile(png).toEncoded() + "\r\n");
    ASSERT_EQ(s.items().size(), 3);
    EXPECT_EQ(s.items().front().kind, BoxItem::Kind::image);
    EXPECT_EQ(s.items().front().h, 7);

    // A selection (PRIMARY) is no copy.
    const auto before = clipboard.changeCount();
    QProcess primary;
    primary.start("xclip", {"-selection", "primary"});
    primary.write("only selected");
    primary.closeWriteChannel();
    primary.waitForFinished();
    settle(500);
    EXPECT_EQ(clipboard.changeCount(), before);

    const QList<BoxItem> history = s.items();
    EXPECT_EQ(make().items(), history);
}

TEST_F(BoxX11, TextMarkedAsPasswordIsNotRecorded)
{
    BoxStore& s = make();
    for (const bool secret : {true, false}) {
        SCOPED_TRACE(secret);
        const auto before = clipboard.changeCount();
        QProcess offer;
        offer.start(BOX_CLIPBOARD_OFFER, secret ? QStringList{"hunter2", "--secret"} : QStringList{"plain words"});
        ASSERT_TRUE(offer.waitForStarted());
        ASSERT_TRUE(changedSince(before));
        // The end of the previous owner is a change too, and the helper may not answer yet:
        // wait for its own content. A password's text is not even read.
        auto arrived = [&](const ClipboardContent& c) {
            return secret ? c.types.contains("x-kde-passwordManagerHint") && !c.text : c.text == QString("plain words");
        };
        QElapsedTimer t;
        t.start();
        while (!arrived(captured()) && t.elapsed() < 20000)
            settle(20);
        ASSERT_TRUE(arrived(captured()));
        poll();
        offer.kill();
        offer.waitForFinished();
    }
    ASSERT_EQ(s.items().size(), 1);
    EXPECT_EQ(s.items().front().text, QString("plain words"));
}

// The raw bytes of every type, for a copy to give back later: of another program's content and
// of our own, the protocol's targets and Qt's converted names left out, within the byte limit.
TEST_F(BoxX11, ACaptureBringsTheBytesOfEveryTypeWithinItsLimit)
{
    auto formats = [this](qint64 rawBytes) {
        std::optional<ClipboardContent> got;
        QObject context;
        ClipboardLimits limits;
        limits.rawBytes = rawBytes;
        clipboard.capture(&context, limits, [&got](ClipboardContent c) { got = std::move(c); });
        QElapsedTimer t;
        t.start();
        while (!got && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(got.has_value());
        EXPECT_FALSE(got.value_or(ClipboardContent{}).text.has_value()) << "no text asked for";
        return got.value_or(ClipboardContent{}).formats;
    };

    const auto before = clipboard.changeCount();
    QProcess offer;
    offer.start(BOX_CLIPBOARD_OFFER, {"plain words"});
    ASSERT_TRUE(offer.waitForStarted());
    ASSERT_TRUE(changedSince(before));
    QElapsedTimer t;
    t.start();
    while (formats(1 << 20).empty() && t.elapsed() < 20000)
        settle(20);
    const auto all = formats(1 << 20);
    QStringList types;
    for (const auto& [type, bytes] : all) {
        types << type;
        EXPECT_TRUE(isClipboardContentType(type)) << type.toStdString();
        if (type == "UTF8_STRING" || type.startsWith("text/plain")) {
            EXPECT_EQ(bytes, "plain words") << type.toStdString();
        }
    }
    EXPECT_TRUE(types.contains("UTF8_STRING"));
    EXPECT_TRUE(types.contains("text/plain"));
    const auto cut = formats(11);
    ASSERT_EQ(cut.size(), 1u) << "the others are larger than the none left";
    EXPECT_EQ(cut.front(), all.front());
    offer.kill();
    offer.waitForFinished();

    const std::vector<std::pair<QString, QByteArray>> ours{{"text/html", "<b>x</b>"}, {"text/plain", "x"}};
    clipboard.setData(ours);
    EXPECT_EQ(formats(1 << 20), ours);
    EXPECT_EQ(formats(8), (std::vector<std::pair<QString, QByteArray>>{ours.front()}));
}

TEST_F(BoxX11, CopyingBackReachesOtherProgramsAndIsNotRecordedAgain)
{
    BoxStore& s = make();
    xclip({"-selection", "clipboard"}, "first");
    xclip({"-selection", "clipboard"}, "second");
    ASSERT_EQ(s.items().size(), 2);
    ASSERT_TRUE(s.copyToPasteboard(s.items().at(1)));
    const auto ours = clipboard.changeCount();
    settle(300);
    EXPECT_EQ(clipboard.changeCount(), ours) << "the server's report of our own write is no second change";
    poll();
    EXPECT_EQ(s.items().size(), 2);
    EXPECT_EQ(s.items().front().text, QString("first"));

    QProcess read;
    read.start("xclip", {"-selection", "clipboard", "-o"});
    // Our own process serves the selection: keep the event loop turning while xclip asks.
    QElapsedTimer t;
    t.start();
    while (read.state() != QProcess::NotRunning && t.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        read.waitForFinished(10);
    }
    EXPECT_EQ(read.readAllStandardOutput(), "first");
}

namespace {

// A clipboard owner on a connection of its own that lists its targets but never sends the text.
class SilentOwner {
public:
    SilentOwner()
    {
        c_ = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        window_ = xcb_generate_id(c_);
        xcb_create_window(c_, 0, window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        clipboard_ = atom("CLIPBOARD");
        targets_ = atom("TARGETS");
        offered_[0] = targets_;
        offered_[1] = atom("UTF8_STRING");
        xcb_set_selection_owner(c_, window_, clipboard_, XCB_CURRENT_TIME);
        xcb_flush(c_);
        thread_ = std::thread([this] { serve(); });
    }
    ~SilentOwner()
    {
        stop_ = true;
        thread_.join();
        xcb_disconnect(c_);
    }

private:
    xcb_atom_t atom(const char* name)
    {
        auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : XCB_NONE;
        free(r);
        return a;
    }
    void serve()
    {
        while (!stop_) {
            xcb_generic_event_t* e = xcb_poll_for_event(c_);
            if (!e) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            if ((e->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
                const auto* r = reinterpret_cast<xcb_selection_request_event_t*>(e);
                if (r->target == targets_) {
                    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r->requestor, r->property, XCB_ATOM_ATOM, 32, 2,
                                        offered_);
                    xcb_selection_notify_event_t n{};
                    n.response_type = XCB_SELECTION_NOTIFY;
                    n.time = r->time;
                    n.requestor = r->requestor;
                    n.selection = r->selection;
                    n.target = r->target;
                    n.property = r->property;
                    xcb_send_event(c_, 0, r->requestor, 0, reinterpret_cast<const char*>(&n));
                    xcb_flush(c_);
                }
                // Anything else: no answer, ever.
            }
            free(e);
        }
    }

    xcb_connection_t* c_ = nullptr;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t clipboard_ = XCB_NONE;
    xcb_atom_t targets_ = XCB_NONE;
    xcb_atom_t offered_[2] = {};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace

TEST_F(BoxX11, AnOwnerThatNeverSendsItsTextIsReadOffTheMainThread)
{
    BoxStore& s = make();
    const auto before = clipboard.changeCount();
    {
        SilentOwner owner;
        ASSERT_TRUE(changedSince(before));
        s.pollClipboard();
        EXPECT_TRUE(s.readingClipboard()) << "the owner is read off the main thread";
        poll();
        EXPECT_TRUE(s.items().isEmpty());
    }
    xclip({"-selection", "clipboard"}, "answered");
    EXPECT_EQ(s.items().size(), 1);
}

namespace {

// A hostile owner of the selection (the offer helper with --owner=KIND), ended with the test.
class HostileOwner {
public:
    explicit HostileOwner(const QString& kind)
    {
        process_.start(BOX_CLIPBOARD_OFFER, {"--owner=" + kind});
        process_.waitForStarted();
    }
    ~HostileOwner()
    {
        process_.kill();
        process_.waitForFinished();
    }
    // Waits until it owns the selection.
    bool owns()
    {
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(30000))
                return false;
        return process_.readLine().trimmed() == "owner";
    }

private:
    QProcess process_;
};

} // namespace

// Each owner below held the main thread for seconds, or made memory grow without end, when the
// content was read through Qt. The capture answers later, on the main thread's event loop, which
// turns meanwhile; what it brings is bounded by the limits.
TEST_F(BoxX11, HostileOwnersAreReadOffTheMainThreadWithinTheLimits)
{
    QImage noise(1920, 1080, QImage::Format_RGB32);
    std::uint32_t seed = 12345;
    for (int y = 0; y < noise.height(); ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            line[x] = 0xff000000u | (seed >> 8);
        }
    }
    const QString png = tmp.filePath("noise.png");
    ASSERT_TRUE(noise.save(png));

    using Check = std::function<void(const ClipboardContent&)>;
    const struct {
        QString kind;
        Check check;
    } cases[] = {
        {"silent", [](const ClipboardContent& c) { EXPECT_TRUE(c.types.isEmpty()); }},
        {"trickle",
         [](const ClipboardContent& c) {
             EXPECT_TRUE(c.types.contains("UTF8_STRING"));
             EXPECT_FALSE(c.text.has_value()) << "given up at the deadline";
         }},
        {"endless",
         [](const ClipboardContent& c) {
             EXPECT_FALSE(c.text.has_value());
             EXPECT_TRUE(c.textTooLong) << "stopped past the size limit, though it announced one byte";
         }},
        {"huge",
         [](const ClipboardContent& c) {
             EXPECT_FALSE(c.text.has_value());
             EXPECT_TRUE(c.textTooLong);
         }},
        {"targets",
         [](const ClipboardContent& c) {
             EXPECT_EQ(c.text, QString("many targets"));
             EXPECT_LE(c.types.size(), QtClipboard::maxTargets + 1);
         }},
        {"image=" + png,
         [&noise](const ClipboardContent& c) {
             ASSERT_EQ(c.image.size(), noise.size());
             EXPECT_EQ(c.image.pixel(700, 300), noise.pixel(700, 300));
             EXPECT_EQ(QImage::fromData(c.png).size(), noise.size()) << "the PNG is ready to be written";
         }},
    };
    std::optional<std::uint64_t> previousOwner;
    for (const auto& [kind, check] : cases) {
        SCOPED_TRACE(kind.toStdString());
        // The end of the previous owner is a change of its own, which may reach us late: seen
        // after the next owner took over, it would be taken for that owner's change, and the
        // capture would start while the owner is still changing.
        if (previousOwner) {
            ASSERT_TRUE(changedSince(*previousOwner, 30000)) << "the previous owner's end was not seen";
        }
        const auto before = clipboard.changeCount();
        HostileOwner owner(kind);
        ASSERT_TRUE(owner.owns());
        ASSERT_TRUE(changedSince(before, 30000));
        previousOwner = clipboard.changeCount();
        std::optional<ClipboardContent> got;
        QObject context;
        clipboard.capture(&context, {BoxStore::maxTextBytes, BoxStore::maxImageBytes},
                          [&got](ClipboardContent c) { got = std::move(c); });
        EXPECT_FALSE(got.has_value()) << "another client's content is never read on the spot";
        int turns = 0;
        QTimer beat;
        QObject::connect(&beat, &QTimer::timeout, [&turns] { ++turns; });
        beat.start(1);
        QElapsedTimer t;
        t.start();
        while (!got && t.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(got.has_value());
        if (kind == "silent" || kind == "trickle" || kind == "endless") {
            EXPECT_GT(turns, 0) << "the main thread went on while the owner was read";
        }
        check(*got);
    }
}

namespace {

// The storm's last copy on top, and every copy recorded below a newer one.
void expectTheStormNewestFirst(const BoxStore& s)
{
    ASSERT_FALSE(s.items().isEmpty());
    EXPECT_EQ(s.items().front().text, QString("copy 2000"));
    int newer = 2001;
    for (const BoxItem& item : s.items()) {
        const int n = item.text->mid(5).toInt();
        EXPECT_LT(n, newer) << "recorded out of order";
        newer = n;
    }
}

} // namespace

// 200 copies a second: the box records what it can read, and the last copy last.
// Qt claims the clipboard with the time of the last event it handled. A claim that another
// program made after that, whose news Qt has not handled yet (its thread was busy), is newer: the
// server keeps it. Such a write must not count as done, nor the program take the other
// program's content for its own.
TEST_F(BoxX11, AWriteRefusedForAnotherProgramsNewerClaimIsReported)
{
    ASSERT_TRUE(clipboard.setText("ours"));
    HostileOwner owner("targets");
    ASSERT_TRUE(owner.owns()); // waits on the helper's pipe: Qt handles no event meanwhile
    const auto before = clipboard.changeCount();
    EXPECT_FALSE(clipboard.setText("too late"));
    EXPECT_EQ(clipboard.changeCount(), before) << "nothing new is on the clipboard";

    EXPECT_EQ(captured().text, QString("many targets")) << "the other program's content, read as its own";

    // Once the news is in, a write takes.
    bool written = false;
    QElapsedTimer t;
    t.start();
    while (!(written = clipboard.setText("now")) && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(written);
}

TEST_F(BoxX11, ACopyStormEndsWithItsLastCopyOnTop)
{
    BoxStore& s = make();
    const auto before = clipboard.changeCount();
    HostileOwner owner("storm");
    ASSERT_TRUE(owner.owns());
    ASSERT_TRUE(changedSince(before));
    QElapsedTimer t;
    t.start();
    while ((s.items().isEmpty() || s.items().front().text != QString("copy 2000")) && t.elapsed() < 40000) {
        s.pollClipboard();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    expectTheStormNewestFirst(s);
}

// Started, the store asks nothing by itself: the clipboard's change events bring the storm's
// copies, one read at a time, and the last one ends on top.
TEST_F(BoxX11, AStartedStoreFollowsACopyStormWithoutPolling)
{
    BoxStore& s = make();
    s.start();
    HostileOwner owner("storm");
    ASSERT_TRUE(owner.owns());
    QElapsedTimer t;
    t.start();
    while ((s.items().isEmpty() || s.items().front().text != QString("copy 2000")) && t.elapsed() < 40000) {
        scheduler.runPending(); // the looks the store deferred; its clock stands still
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    expectTheStormNewestFirst(s);
}
