#pragma once

// The text tools with the Linux clipboard, keys, active window and pointer, and the helpers
// that start and watch the probe windows, for the X11 tests.

#include "platform/fake/Fakes.h"
#include "platform/linux/MonotonicClock.h"
#include "platform/linux/QtClipboard.h"
#include "platform/linux/QtScheduler.h"
#include "platform/linux/QtScreens.h"
#include "platform/linux/XTestKeyPoster.h"
#include "platform/linux/XcbActiveWindow.h"
#include "platform/linux/XcbInputPoll.h"
#include "platform/linux/XkbLayouts.h"
#include "settings/Settings.h"
#include "text/TextTools.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace brixol {

struct TextX11Fixture : ::testing::Test {
    struct Probe {
        std::unique_ptr<QProcess> process;
        QStringList lines;
        bool ready = false;
        ActiveWindow::Id window = 0;
    };

    FakePlatform fp;
    MemoryDefaults defaults;
    FakeLoginItem login;
    FakeAppearance appearance;
    QTemporaryDir tmp;
    std::unique_ptr<TextTools> tools;
    std::vector<Probe*> probes;
    std::vector<std::unique_ptr<Probe>> owned;
    std::vector<std::unique_ptr<QProcess>> owners; // xclip serving our earlier content

    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs the private X server (scripts/xsession)";
        Platform& p = fp.platform;
        p.clock = std::make_unique<MonotonicClock>();
        p.scheduler = std::make_unique<QtScheduler>();
        p.clipboard = std::make_unique<QtClipboard>();
        p.keyPoster = std::make_unique<XTestKeyPoster>();
        p.activeWindow = std::make_unique<XcbActiveWindow>();
        p.screens = std::make_unique<QtScreens>();
        p.windows = std::make_unique<WindowStack>([](QWindow* w) { w->raise(); });
        p.input = std::make_unique<XcbInputPoll>([] { return QGuiApplication::primaryScreen()->geometry(); });
        tools = std::make_unique<TextTools>(p, nullptr, [](double) {});
        ASSERT_TRUE(tools->ensureTrust());
    }

    void TearDown() override
    {
        for (auto& probe : owned)
            if (probe->process) {
                probe->process->closeWriteChannel();
                if (!probe->process->waitForFinished(3000))
                    probe->process->kill();
                probe->process->waitForFinished(3000);
            }
        for (auto& xclip : owners) {
            xclip->kill();
            xclip->waitForFinished(3000);
        }
    }

    static void settle(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
    }

    // Runs the event loop until `cond` holds; generous, for a loaded machine.
    static bool waitFor(const std::function<bool()>& cond, int ms = 15000)
    {
        QElapsedTimer t;
        t.start();
        while (!cond()) {
            if (t.elapsed() > ms)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        return true;
    }

    // Runs a command to its end while this process keeps serving the clipboard.
    static bool run(const QString& program, const QStringList& args, QByteArray* out = nullptr)
    {
        QProcess p;
        p.start(program, args);
        if (!p.waitForStarted(30000))
            return false;
        if (!waitFor([&] { return p.state() == QProcess::NotRunning; }, 20000)) {
            p.kill();
            p.waitForFinished(2000);
            return false;
        }
        if (out)
            *out = p.readAllStandardOutput();
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // Another program (xclip) owns the clipboard with `text`.
    void ownClipboard(const QString& text)
    {
        const std::uint64_t before = fp.platform.clipboard->changeCount();
        auto xclip = std::make_unique<QProcess>();
        xclip->start("xclip", {"-selection", "clipboard", "-quiet"});
        ASSERT_TRUE(xclip->waitForStarted(5000));
        xclip->write(text.toUtf8());
        xclip->closeWriteChannel();
        owners.push_back(std::move(xclip));
        ASSERT_TRUE(waitFor([&] { return fp.platform.clipboard->changeCount() != before; }));
        ASSERT_TRUE(waitFor([&] { return clipboardText() == text; }));
    }

    // The clipboard's text, read as the text tools read it; the main thread turns meanwhile.
    std::optional<QString> clipboardText()
    {
        std::optional<std::optional<QString>> got;
        QObject context;
        ClipboardLimits limits;
        limits.textBytes = Clip::maxTextBytes;
        fp.platform.clipboard->capture(&context, limits, [&got](ClipboardContent c) { got = std::move(c.text); });
        if (!waitFor([&] { return got.has_value(); }))
            return std::nullopt;
        return *got;
    }

    // What another program reads from the clipboard now.
    static QString readClipboard()
    {
        QByteArray out;
        if (!run("xclip", {"-selection", "clipboard", "-o"}, &out))
            return "(unreadable)";
        return QString::fromUtf8(out);
    }

    Probe startProbe(const QStringList& args)
    {
        auto probe = std::make_unique<Probe>();
        probe->process = std::make_unique<QProcess>();
        Probe* raw = probe.get();
        QObject::connect(raw->process.get(), &QProcess::readyReadStandardOutput, [raw] {
            while (raw->process->canReadLine()) {
                const QString line = QString::fromUtf8(raw->process->readLine()).trimmed();
                raw->lines << line;
                if (line.startsWith("ready ")) {
                    raw->ready = true;
                    raw->window = line.mid(6).toUInt();
                }
            }
        });
        raw->process->start(QString(TEXT_PROBE), args);
        waitFor([raw] { return raw->ready || raw->process->state() == QProcess::NotRunning; });
        Probe view;
        view.ready = raw->ready;
        view.window = raw->window;
        owned.push_back(std::move(probe));
        return view;
    }

    bool waitForLine(const Probe& view, const QString& line)
    {
        Probe* raw = nullptr;
        for (auto& p : owned)
            if (p->window == view.window)
                raw = p.get();
        if (!raw)
            return false;
        return waitFor([&] { return raw->lines.contains(line); });
    }

    // The window manager's active window becomes `window` (or one of its ancestors' clients).
    bool focus(ActiveWindow::Id window)
    {
        ActiveWindow& active = *fp.platform.activeWindow;
        if (waitFor([&] { return active.current() == window; }, 3000))
            return true;
        active.activate(window);
        return waitFor([&] { return active.current() == window; });
    }

    static std::optional<ActiveWindow::Id> findWindow(const QString& title)
    {
        std::optional<ActiveWindow::Id> found;
        waitFor([&] {
            QByteArray out;
            if (run("xdotool", {"search", "--name", "^" + title + "$"}, &out) && !out.trimmed().isEmpty())
                found = out.trimmed().split('\n').first().toUInt();
            return found.has_value();
        });
        return found;
    }

    // Absolute, in root pixels (xdotool's answer is off by the frame under a reparenting manager).
    static QRect geometryOf(ActiveWindow::Id window)
    {
        QByteArray out;
        run("xwininfo", {"-id", QString::number(window)}, &out);
        QRect r;
        for (QByteArray line : out.split('\n')) {
            line = line.trimmed();
            const int colon = line.indexOf(':');
            const int value = line.mid(colon + 1).trimmed().toInt();
            if (line.startsWith("Absolute upper-left X"))
                r.moveLeft(value);
            else if (line.startsWith("Absolute upper-left Y"))
                r.moveTop(value);
            else if (line.startsWith("Width"))
                r.setWidth(value);
            else if (line.startsWith("Height"))
                r.setHeight(value);
        }
        return r;
    }
};

} // namespace brixol
