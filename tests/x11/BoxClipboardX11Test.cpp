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

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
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

    // Runs the event loop until the clipboard reports a change after `from`. The deadline only
    // bounds a failure: a helper program on a loaded machine may take seconds to start.
    bool changedSince(std::uint64_t from, int ms = 30000)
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
        store->pollClipboard();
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
        const QString expected = secret ? "hunter2" : "plain words";
        // A helper that a loaded machine keeps from answering in time has its content skipped
        // until the next copy: it offers again, up to five times.
        bool read = false;
        for (int attempt = 0; attempt < 5 && !read; ++attempt) {
            const auto before = clipboard.changeCount();
            QProcess offer;
            offer.start(BOX_CLIPBOARD_OFFER, secret ? QStringList{"hunter2", "--secret"} : QStringList{"plain words"});
            ASSERT_TRUE(offer.waitForStarted());
            ASSERT_TRUE(changedSince(before));
            // The end of the previous owner is a change too: wait for the helper's own content.
            QElapsedTimer t;
            t.start();
            while (!(read = clipboard.text() == expected) && t.elapsed() < 10000)
                settle(20);
            if (read)
                s.pollClipboard();
            offer.kill();
            offer.waitForFinished();
        }
        ASSERT_TRUE(read) << "the helper's text was never read";
    }
    ASSERT_EQ(s.items().size(), 1);
    EXPECT_EQ(s.items().front().text, QString("plain words"));
}

TEST_F(BoxX11, CopyingBackReachesOtherProgramsAndIsNotRecordedAgain)
{
    BoxStore& s = make();
    xclip({"-selection", "clipboard"}, "first");
    xclip({"-selection", "clipboard"}, "second");
    ASSERT_EQ(s.items().size(), 2);
    ASSERT_TRUE(s.copyToPasteboard(s.items().at(1)));
    settle(300);
    s.pollClipboard();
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

TEST_F(BoxX11, AnOwnerThatNeverSendsItsTextHoldsTheProgramBriefly)
{
    BoxStore& s = make();
    const auto before = clipboard.changeCount();
    {
        SilentOwner owner;
        ASSERT_TRUE(changedSince(before));
        QElapsedTimer t;
        t.start();
        s.pollClipboard();
        // Qt alone waits five seconds on each read of such an owner; a loaded machine gets room.
        EXPECT_LT(t.elapsed(), 2000);
        EXPECT_TRUE(s.items().isEmpty());
        t.restart();
        EXPECT_FALSE(clipboard.text().has_value());
        EXPECT_LT(t.elapsed(), 50) << "the rest of that content is skipped at once";
    }
    xclip({"-selection", "clipboard"}, "answered");
    EXPECT_EQ(s.items().size(), 1);
}
