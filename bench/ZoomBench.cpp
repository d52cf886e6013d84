// The live zoom at factor 2 with the pointer moving, on the private X server (scripts/xsession):
// frames delivered to the main thread each second, and the processor time this process and the
// X server used, from /proc.
//
//   scripts/xsession build/bench/zoom_bench [seconds] [--show]
//
// --show also paints every frame into a full-screen window of ours, as the overlay would.
// --program runs the program's own shell instead: its tick, its Magnifier and its overlay windows.

#include "overlay/Magnifier.h"
#include "platform/WindowStack.h"
#include "platform/fake/Fakes.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/XCompositeCapture.h"
#include "shell/AppDelegate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QTimer>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <unistd.h>

using namespace brixol;

namespace {

// Processor seconds (user and system) of a process.
double cpuSeconds(int pid)
{
    QFile f(QString("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = f.readAll();
    // The fields after the command name, which may hold spaces, start after its ')'.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// The process that listens on this display's socket.
int xServerPid()
{
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray number = display.mid(display.indexOf(':') + 1).split('.').value(0);
    const QByteArray path = "/tmp/.X11-unix/X" + number;
    QFile unixSockets("/proc/net/unix");
    if (!unixSockets.open(QIODevice::ReadOnly))
        return 0;
    QByteArray inode;
    for (const QByteArray& line : unixSockets.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() >= 8 && (f[7] == path || f[7] == "@" + path) && f[5] == "01") { // listening
            inode = f[6];
            break;
        }
    }
    if (inode.isEmpty())
        return 0;
    const std::string wanted = "socket:[" + inode.toStdString() + "]";
    DIR* proc = opendir("/proc");
    int found = 0;
    while (dirent* e = proc ? readdir(proc) : nullptr) {
        const int pid = std::atoi(e->d_name);
        if (pid <= 0 || found)
            continue;
        const std::string fdDir = "/proc/" + std::to_string(pid) + "/fd";
        DIR* fds = opendir(fdDir.c_str());
        while (dirent* fd = fds ? readdir(fds) : nullptr) {
            char target[128] = {};
            const std::string link = fdDir + "/" + fd->d_name;
            if (readlink(link.c_str(), target, sizeof target - 1) > 0 && wanted == target) {
                found = pid;
                break;
            }
        }
        if (fds)
            closedir(fds);
    }
    if (proc)
        closedir(proc);
    return found;
}

// Something to look at: a gradient and lines of text, as a document would be.
class Page final : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, QColor(240, 240, 250));
        g.setColorAt(1, QColor(90, 120, 200));
        p.fillRect(QRect(QPoint(), size()), g);
        for (int y = 30; y < height(); y += 24)
            p.drawText(20, y, "The quick brown fox jumps over the lazy dog 0123456789");
    }
};

// A stand-in for the overlay: the newest frame, stretched over the whole screen.
class Shown final : public QRasterWindow {
public:
    std::shared_ptr<const ScreenFrame> frame;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!frame)
            return;
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QRect(QPoint(), size()), frame->image);
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(2.0, std::atof(argv[1])) : 10.0;
    const bool show = QCoreApplication::arguments().contains("--show");
    const bool program = QCoreApplication::arguments().contains("--program");

    const QScreen* primary = QGuiApplication::primaryScreen();
    const QRect geometry = primary->geometry();
    const ScreenInfo screen{primary->name(), QRectF(0, 0, geometry.width(), geometry.height()), 1};

    Page page;
    page.setGeometry(160, 120, 1400, 850);
    page.show();
    Page side;
    side.setGeometry(1200, 300, 600, 600);
    side.show();

    WindowStack stack([](QWindow* w) { w->raise(); });
    Shown shown;
    if (show) {
        shown.setFlags(Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
        shown.setGeometry(geometry);
        shown.show();
        stack.add(&shown, 1000);
    }
    XCompositeCapture capture([&stack] { return stack.ownWindowIds(); });
    std::unique_ptr<Platform> platform;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<AppDelegate> delegate;
    MemoryDefaults defaults;
    FakeLoginItem login;
    if (program)
        platform = std::make_unique<Platform>(makeLinuxPlatform());
    Magnifier magnifier(program ? *platform->capture : static_cast<ScreenCapture&>(capture));
    if (program) {
        settings = std::make_unique<Settings>(defaults, login);
        settings->setZoom(2);
        delegate = std::make_unique<AppDelegate>(*platform, *settings);
        delegate->magnifier = &magnifier;
        delegate->applicationDidFinishLaunching();
        settings->setZoomOn(true);
    }
    magnifier.onError = [](const CaptureError& e) {
        std::fprintf(stderr, "zoom_bench: %s\n", qUtf8Printable(e.describe()));
        QCoreApplication::exit(1);
    };

    xcb_connection_t* pointer = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(pointer)).data->root;

    const int server = xServerPid();
    QElapsedTimer clock;
    clock.start();
    const double warmUp = 1.0;
    bool measuring = false;
    double selfStart = 0, serverStart = 0, wallStart = 0;
    long frames = 0;
    std::shared_ptr<const ScreenFrame> last;
    Point at{960, 540};

    // The tick: the pointer moves on a figure of eight, the centre follows it as the shell's tick
    // does, and the stream is started and aimed every 1/120 s.
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double t = clock.elapsed() / 1000.0;
        const int x = int(960 + 700 * std::sin(t * 1.3));
        const int y = int(540 + 380 * std::sin(t * 2.6));
        xcb_warp_pointer(pointer, XCB_NONE, root, 0, 0, 0, 0, std::int16_t(x), std::int16_t(y));
        xcb_flush(pointer);
        const Point p{double(x), double(geometry.height() - y)};
        at = at + (p - at) * 0.35;
        if (!program) {
            magnifier.start(screen);
            magnifier.aim(Magnifier::zoomContentsRect(2, at, {double(geometry.width()), double(geometry.height())}));
        }

        if (magnifier.surface() && magnifier.surface() != last) {
            last = magnifier.surface();
            if (measuring)
                ++frames;
            if (show) {
                shown.frame = last;
                shown.update();
            }
        }
        if (!measuring && t >= warmUp) {
            measuring = true;
            selfStart = cpuSeconds(int(getpid()));
            serverStart = server ? cpuSeconds(server) : 0;
            wallStart = t;
        } else if (measuring && t >= warmUp + seconds) {
            const double wall = t - wallStart;
            const double self = (cpuSeconds(int(getpid())) - selfStart) / wall * 100;
            std::printf("zoom factor 2, %dx%d, pointer moving%s, %.1f s\n", geometry.width(), geometry.height(),
                        program ? ", the program's overlay"
                        : show  ? ", frames painted in a window"
                                : "",
                        wall);
            std::printf("frames delivered: %.1f per second\n", frames / wall);
            std::printf("this process: %.1f %% of one core\n", self);
            if (server)
                std::printf("X server (pid %d): %.1f %% of one core\n", server,
                            (cpuSeconds(server) - serverStart) / wall * 100);
            else
                std::printf("X server: not found\n");
            QCoreApplication::quit();
        }
    });
    tick.start(8);
    const int status = app.exec();
    xcb_disconnect(pointer);
    return status;
}
