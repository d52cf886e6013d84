#include "platform/WindowStack.h"
#include "platform/fake/Fakes.h"
#include "platform/linux/JsonDefaults.h"
#include "platform/linux/PortalAppearance.h"
#include "platform/linux/ProcScan.h"
#include "platform/linux/QtScreens.h"
#include "platform/linux/SingleInstance.h"
#include "platform/linux/X11Session.h"
#include "platform/linux/XdgLoginItem.h"
#include "settings/Settings.h"

#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>

#include <sys/stat.h>

using namespace brixol;

TEST(JsonDefaults, KeepsValueTypesAcrossARestart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sub/brixol.json");
    {
        JsonDefaults d(path);
        d.setValue("b", true);
        d.setValue("n", 24);
        d.setValue("x", 0.55);
        d.setValue("s", "نص");
        d.setValue("a", QJsonArray{1, "two"});
        d.setValue("gone", 1);
        d.remove("gone");
    }
    JsonDefaults d(path);
    EXPECT_TRUE(d.value("b").isBool());
    EXPECT_TRUE(d.value("n").isDouble());
    EXPECT_EQ(d.value("n").toDouble(), 24.0);
    EXPECT_EQ(d.value("x").toDouble(), 0.55);
    EXPECT_EQ(d.value("s").toString(), "نص");
    EXPECT_EQ(d.value("a").toArray().size(), 2);
    EXPECT_TRUE(d.value("gone").isUndefined());
    EXPECT_TRUE(d.value("never").isUndefined());
}

TEST(JsonDefaults, NonFiniteNumbersDoNotSurviveAsNumbers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("brixol.json");
    {
        JsonDefaults d(path);
        d.setValue("zoom", std::numeric_limits<double>::quiet_NaN());
        d.setValue("ok", 2.0);
    }
    JsonDefaults d(path);
    EXPECT_FALSE(d.value("zoom").isDouble() && std::isnan(d.value("zoom").toDouble()));
    EXPECT_EQ(d.value("ok").toDouble(), 2.0);
}

TEST(JsonDefaults, AnUnreadableFileIsSetAsideNotOverwritten)
{
    for (const QByteArray& bad : {QByteArray("{\"enabled\": tru"), QByteArray("[1, 2]"), QByteArray("\xff\xfe")}) {
        QTemporaryDir dir;
        const QString path = dir.filePath("brixol.json");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bad);
        }
        {
            JsonDefaults d(path);
            EXPECT_TRUE(d.keys().isEmpty());
            EXPECT_TRUE(d.unreadableAtOpen());
            d.setValue("enabled", false);
        }
        EXPECT_FALSE(JsonDefaults(path).unreadableAtOpen());
        const QStringList aside = QDir(dir.path()).entryList({"brixol.json.unreadable-*"});
        ASSERT_EQ(aside.size(), 1) << bad.toStdString();
        QFile kept(dir.filePath(aside.first()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bad);
        EXPECT_FALSE(JsonDefaults(path).value("enabled").toBool(true));
    }
}

TEST(JsonDefaults, OnlyASmallRegularFileIsReadAndAnythingElseIsSetAsideWithoutBlocking)
{
    QTemporaryDir dir;
    const QString good = dir.filePath("elsewhere.json");
    {
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"zoom": 3})");
    }
    const QByteArray big = "{\"zoom\": 3" + QByteArray(JsonDefaults::maxFileSize, ' ') + "}";
    const struct {
        const char* name;
        std::function<bool(const QString&)> make;
        bool readable;
    } cases[] = {
        {"a FIFO", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }, false},
        {"a link to /dev/zero", [](const QString& p) { return QFile::link("/dev/zero", p); }, false},
        {"a link to /dev/urandom", [](const QString& p) { return QFile::link("/dev/urandom", p); }, false},
        {"a folder", [](const QString& p) { return QDir().mkdir(p); }, false},
        {"over 1 MiB",
         [&](const QString& p) {
             QFile f(p);
             return f.open(QIODevice::WriteOnly) && f.write(big) == big.size();
         },
         false},
        {"a link to a small file", [&](const QString& p) { return QFile::link(good, p); }, true},
    };
    for (const auto& c : cases) {
        QTemporaryDir home;
        const QString path = home.filePath("brixol.json");
        ASSERT_TRUE(c.make(path)) << c.name;
        JsonDefaults d(path);
        EXPECT_EQ(d.value("zoom").toDouble(), c.readable ? 3.0 : 0.0) << c.name;
        if (c.readable)
            continue;
        EXPECT_EQ(QDir(home.path()).entryList({"brixol.json.unreadable-*"}, QDir::AllEntries | QDir::System).size(), 1)
            << c.name << ": set aside, not removed";
        d.setValue("zoom", 2);
        ASSERT_TRUE(d.flush()) << c.name;
        EXPECT_EQ(JsonDefaults(path).value("zoom").toDouble(), 2.0) << c.name << ": a fresh file in its place";
    }
    EXPECT_EQ(JsonDefaults(good).value("zoom").toDouble(), 3.0) << "the link's target is left as it was";
}

namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace

TEST(JsonDefaults, ALongScriptLivesInItsOwnFileAndEverySettingSurvivesIt)
{
    const qsizetype max = Settings::maxPrompterTextLength;
    const struct {
        const char* name;
        QString script;
    } cases[] = {
        {"1.2 million Latin letters", QString(1'200'000, QChar('a'))},
        {"a million Arabic letters", QString(max, QChar(u'ب'))},
        {"a million characters of three bytes", QString(max, QChar(u'\u4e2d'))},
        {"prose with lines", QString("سطر من الحديث يقرؤه المقدّم.\n").repeated(60'000)},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("brixol.json");
        const QString own = dir.filePath("prompter-script.txt");
        {
            JsonDefaults d(path, {{"prompterText", own}});
            FakeLoginItem login;
            Settings s(d, login);
            s.setEnabled(false);
            s.setPrompterText(c.script); // as a paste into the editor
        }
        EXPECT_LT(QFileInfo(path).size(), 4096) << c.name << ": the settings file stays small";
        JsonDefaults d(path, {{"prompterText", own}});
        EXPECT_FALSE(d.unreadableAtOpen()) << c.name;
        EXPECT_FALSE(d.value("enabled").toBool(true)) << c.name << ": nothing was reset";
        EXPECT_EQ(d.value("prompterText").toString(), c.script.left(max)) << c.name;
        EXPECT_TRUE(QDir(dir.path()).entryList({"*.unreadable-*"}).isEmpty()) << c.name;
    }
}

// Every edit of the script is written; the settings file beside it, replaced on disk with a wait
// for the disk, is not written again for it.
TEST(JsonDefaults, TypingIntoTheScriptLeavesTheSettingsFileAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("brixol.json");
    const QString own = dir.filePath("prompter-script.txt");
    auto inode = [](const QString& file) {
        struct stat st {};
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    JsonDefaults d(path, {{"prompterText", own}});
    d.setValue("enabled", false);
    ASSERT_TRUE(d.sync());
    const ino_t before = inode(path);
    ASSERT_NE(before, ino_t(0));
    QString script = "نص";
    for (const QChar c : QString("يكتب")) {
        script += c;
        d.setString("prompterText", script);
        ASSERT_TRUE(d.sync());
    }
    EXPECT_EQ(inode(path), before) << "the settings file was written again";
    EXPECT_EQ(QString::fromUtf8(contents(own)), script);
    d.setValue("enabled", true);
    ASSERT_TRUE(d.sync());
    EXPECT_NE(inode(path), before) << "a setting of its own still is";
}

TEST(JsonDefaults, AKeyWithItsOwnFileMovesThereFromTheSettingsFile)
{
    const struct {
        const char* name;
        QByteArray json;
        std::optional<QByteArray> ownFile;
        QJsonValue read;     // what the domain holds for the key at open
        QByteArray ownAfter; // the own file after a write of what was read (empty: none)
    } cases[] = {
        {"inline, no own file yet", R"({"prompterText": "نص قديم", "zoom": 3})", std::nullopt, "نص قديم", "نص قديم"},
        {"the own file is newer than an inline copy", R"({"prompterText": "قديم", "zoom": 3})", "جديد", "جديد", "جديد"},
        {"only the own file", R"({"zoom": 3})", "نص", "نص", "نص"},
        {"own file that is no UTF-8 is set aside", R"({"zoom": 3})", "\xff\xfe\x00", QJsonValue::Undefined, ""},
        {"own file over the limit is set aside", R"({"zoom": 3})", QByteArray(JsonDefaults::maxOwnFileSize + 1, 'a'),
         QJsonValue::Undefined, ""},
        {"a number inline stays for the load rules", R"({"prompterText": 7, "zoom": 3})", std::nullopt, 7, ""},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("brixol.json");
        const QString own = dir.filePath("script.txt");
        put(path, c.json);
        if (c.ownFile)
            put(own, *c.ownFile);
        {
            JsonDefaults d(path, {{"prompterText", own}});
            EXPECT_EQ(d.value("prompterText"), c.read) << c.name;
            EXPECT_EQ(d.value("zoom").toDouble(), 3.0) << c.name;
            EXPECT_FALSE(d.unreadableAtOpen()) << c.name << ": the settings themselves were read";
            if (!c.read.isUndefined())
                d.setValue("prompterText", c.read);
        }
        const QJsonObject json = QJsonDocument::fromJson(contents(path)).object();
        EXPECT_EQ(json.contains("prompterText"), c.read.isDouble()) << c.name;
        EXPECT_EQ(json.value("zoom").toDouble(), 3.0) << c.name;
        EXPECT_EQ(contents(own), c.ownAfter) << c.name;
        const bool setAside = c.ownFile && c.read.isUndefined();
        EXPECT_EQ(QDir(dir.path()).entryList({"script.txt.unreadable-*"}).size(), setAside ? 1 : 0) << c.name;
    }
}

TEST(JsonDefaults, ACopyOfTheFileIsKeptOnceBeforeARewrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("brixol.json");
    const QByteArray before = R"({"enabled": "false", "accent": "mauve"})";
    put(path, before);
    {
        JsonDefaults d(path);
        d.keepCopy();
        d.setValue("enabled", true);
        ASSERT_TRUE(d.flush());
        d.keepCopy(); // the file now holds what the program wrote: nothing more to keep
    }
    const QStringList copies = QDir(dir.path()).entryList({"brixol.json.before-reset-*"});
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(contents(dir.filePath(copies.first())), before);
    EXPECT_EQ(JsonDefaults(path).value("enabled"), true);

    QTemporaryDir empty;
    JsonDefaults none(empty.filePath("brixol.json"));
    none.keepCopy();
    EXPECT_TRUE(QDir(empty.path()).entryList(QDir::Files).isEmpty()) << "no file, no copy";
}

TEST(XdgLoginItem, ExecIsQuotedAndEscaped)
{
    const std::pair<QString, QString> cases[] = {
        {"/usr/bin/brixol", R"("/usr/bin/brixol")"},       {"/home/a b/brixol", R"("/home/a b/brixol")"},
        {R"(/opt/x"y/brixol)", R"("/opt/x\\"y/brixol")"},  {"/opt/$HOME/`id`", R"("/opt/\\$HOME/\\`id\\`")"},
        {R"(/opt/back\slash)", R"("/opt/back\\\\slash")"}, {"/opt/100%/brixol", R"("/opt/100%%/brixol")"},
    };
    for (const auto& [path, exec] : cases)
        EXPECT_EQ(XdgLoginItem::execLine(path), exec) << path.toStdString();
}

TEST(XdgLoginItem, RegistersUnregistersAndReadsItsState)
{
    QTemporaryDir dir;
    const QString autostart = dir.filePath("autostart");
    XdgLoginItem item(autostart, "/opt/my apps/brixol");
    EXPECT_EQ(item.status(), LoginItem::Status::NotRegistered);
    ASSERT_TRUE(item.registerItem());
    EXPECT_EQ(item.status(), LoginItem::Status::Enabled);
    QFile f(item.entryPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("Exec=\"/opt/my apps/brixol\"\n"));

    // A moved program is not enabled (a launch writes the entry again).
    EXPECT_EQ(XdgLoginItem(autostart, "/elsewhere/brixol").status(), LoginItem::Status::NotRegistered);
    f.close();

    EXPECT_TRUE(item.unregisterItem());
    EXPECT_FALSE(QFile::exists(item.entryPath()));
    EXPECT_TRUE(item.unregisterItem());
}

TEST(XdgLoginItem, AnEntrySwitchedOffByTheDesktopStaysOffUntilTheUserTurnsItOn)
{
    const QByteArray entry = "[Desktop Entry]\nType=Application\nExec=\"/opt/brixol\"\n";
    const std::pair<QByteArray, LoginItem::Status> cases[] = {
        {entry + "Hidden=true\n", LoginItem::Status::Disabled},
        {entry + "X-GNOME-Autostart-enabled=false\n", LoginItem::Status::Disabled},
        {entry + "Hidden = true\n", LoginItem::Status::Disabled},
        {entry + "X-GNOME-Autostart-enabled=true\nHidden=false\n", LoginItem::Status::Enabled},
        {entry + "[Desktop Action x]\nHidden=true\n", LoginItem::Status::Enabled},
        {"[Desktop Entry]\nExec=\"/elsewhere\"\nHidden=true\n", LoginItem::Status::Disabled},
    };
    for (const auto& [text, status] : cases) {
        QTemporaryDir dir;
        XdgLoginItem item(dir.path(), "/opt/brixol");
        QFile f(item.entryPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        EXPECT_EQ(item.status(), status) << text.toStdString();
        if (status != LoginItem::Status::Disabled)
            continue;

        // It reads as off; the panel's switch turns it on.
        MemoryDefaults defaults;
        Settings s(defaults, item);
        EXPECT_FALSE(s.loginEnabled());
        s.setLogin(true);
        EXPECT_TRUE(s.loginEnabled());
        EXPECT_EQ(item.status(), LoginItem::Status::Enabled);
        EXPECT_FALSE(defaults.boolValue("loginOff"));
    }
}

TEST(XdgLoginItem, ALoginStartsTheInstalledProgramOverTheBuiltOne)
{
    const struct {
        const char *running, *installed, *expected;
    } cases[] = {
        {"/src/build/src/brixol", "/home/u/.local/bin/brixol", "/home/u/.local/bin/brixol"},
        {"/src/build/src/brixol", "", "/src/build/src/brixol"},
        {"/opt/brixol/bin/brixol", "/home/u/.local/bin/brixol", "/opt/brixol/bin/brixol"},
        {"/src/build-other/brixol", "/usr/bin/brixol", "/src/build-other/brixol"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XdgLoginItem::programForLogin(c.running, "/src/build", c.installed), c.expected) << c.running;
}

TEST(Screens, QtPixelsBecomeGlobalPointsWithYUp)
{
    const QRect primary(0, 0, 1920, 1080);
    struct Case {
        QRect screen;
        QRectF expected;
    };
    const Case cases[] = {
        {primary, QRectF(0, 0, 1920, 1080)},
        {QRect(1920, 0, 1280, 1024), QRectF(1920, 56, 1280, 1024)},     // right, tops aligned
        {QRect(0, 1080, 1920, 1080), QRectF(0, -1080, 1920, 1080)},     // below the primary
        {QRect(-1280, -200, 1280, 800), QRectF(-1280, 480, 1280, 800)}, // left, higher up
    };
    for (const Case& c : cases)
        EXPECT_EQ(toGlobalUp(c.screen, primary), c.expected);
    // A primary that is not at the origin of the virtual desktop.
    EXPECT_EQ(toGlobalUp(QRect(100, 50, 800, 600), QRect(100, 50, 800, 600)), QRectF(0, 0, 800, 600));
}

TEST(WindowStack, HigherLevelsAlwaysEndAboveLowerOnes)
{
    std::vector<QWindow*> raised;
    WindowStack stack([&](QWindow* w) { raised.push_back(w); });
    QWindow overlayA, overlayB, panel, toolbar;
    for (QWindow* w : {&overlayA, &overlayB, &panel, &toolbar})
        w->setFlags(Qt::Tool | Qt::FramelessWindowHint);
    stack.add(&panel, 1001);
    stack.add(&overlayA, 1000);
    stack.add(&toolbar, 1001);
    stack.add(&overlayB, 1000);
    EXPECT_EQ(stack.order(), (std::vector<QWindow*>{&overlayA, &overlayB, &panel, &toolbar}));

    for (QWindow* w : {&overlayA, &overlayB, &panel})
        w->show();
    // Raising an overlay re-asserts the panels above it; hidden windows are not touched.
    stack.raise(&overlayA);
    EXPECT_EQ(raised, (std::vector<QWindow*>{&overlayB, &overlayA, &panel}));

    EXPECT_TRUE(stack.isOwnWindow(std::uint32_t(panel.winId())));
    EXPECT_EQ(stack.ownWindowIds().size(), 4u);
    {
        QWindow temporary;
        stack.add(&temporary, 1001);
        EXPECT_EQ(stack.ownWindowIds().size(), 5u);
    }
    EXPECT_EQ(stack.order().size(), 4u) << "destroyed windows leave the stack";
    stack.remove(&toolbar);
    EXPECT_FALSE(stack.isOwnWindow(std::uint32_t(toolbar.winId())));
}

TEST(SingleInstance, ASecondHolderIsRefusedUntilTheFirstEnds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("brixol.lock");
    auto first = std::make_unique<SingleInstance>(path);
    EXPECT_TRUE(first->acquired());
    EXPECT_FALSE(SingleInstance(path).acquired());
    first.reset();
    EXPECT_TRUE(SingleInstance(path).acquired());
}

TEST(X11Session, NamesWhatIsMissing)
{
    struct Case {
        const char* name;
        QStringList env; // NAME=value
        bool wayland;
    };
    const Case cases[] = {
        {"a Wayland session", {"XDG_SESSION_TYPE=wayland", "WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"}, true},
        {"XWayland without a session type", {"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"}, true},
        {"Wayland alone", {"WAYLAND_DISPLAY=wayland-0"}, true},
        {"an X11 session that also names a Wayland display",
         {"XDG_SESSION_TYPE=x11", "WAYLAND_DISPLAY=wayland-0", "DISPLAY=:4711"},
         false},
        {"an empty Wayland display", {"WAYLAND_DISPLAY=", "DISPLAY=:4711"}, false},
    };
    for (const Case& c : cases) {
        QProcessEnvironment env;
        for (const QString& pair : c.env)
            env.insert(pair.section('=', 0, 0), pair.section('=', 1));
        EXPECT_EQ(X11Session(env).problem().contains("Wayland"), c.wayland) << c.name;
    }

    QProcessEnvironment none;
    EXPECT_TRUE(X11Session(none).problem().contains("DISPLAY"));

    QProcessEnvironment unreachable;
    unreachable.insert("DISPLAY", ":4711");
    EXPECT_TRUE(X11Session(unreachable).problem().contains("cannot connect"));
}

TEST(PortalAppearance, ReadsTheSchemeThroughAnyWrapping)
{
    EXPECT_TRUE(PortalAppearance::isDark(QVariant::fromValue(1u)));
    EXPECT_FALSE(PortalAppearance::isDark(QVariant::fromValue(2u))); // prefer light
    EXPECT_FALSE(PortalAppearance::isDark(QVariant::fromValue(0u))); // no preference
    EXPECT_TRUE(PortalAppearance::isDark(QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(1u))))));
    EXPECT_FALSE(PortalAppearance::isDark(QVariant("dark")));
}

TEST(ProcScan, ListsNamedProcessesInAscendingIdAndSkipsTheRest)
{
    QTemporaryDir proc;
    auto add = [&](const QString& entry, const QByteArray* comm) {
        QDir(proc.path()).mkpath(entry);
        if (comm) {
            QFile f(proc.filePath(entry + "/comm"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(*comm);
        }
    };
    const QByteArray zoom("zoom\n"), teams("teams-for-linux\n"), shell("bash\n");
    add("100", &zoom);
    add("20", &teams);
    add("3", &shell);
    add("self", &shell); // not a process id
    add("77", nullptr);  // ended during the scan
    const QList<ProcessInfo> list = ProcScan(proc.path()).running();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].pid, 3);
    EXPECT_EQ(list[1].pid, 20);
    EXPECT_EQ(list[1].name, "teams-for-linux");
    EXPECT_EQ(list[2].pid, 100);
    EXPECT_FALSE(ProcScan("/proc").running().isEmpty());
    EXPECT_TRUE(ProcScan(proc.path(), ::getuid() + 1).running().isEmpty()) << "another user's processes";
    for (const ProcessInfo& p : ProcScan("/proc", ::getuid() + 12345).running())
        ADD_FAILURE() << "process " << p.pid << " of nobody we know";
}

namespace {

// A proc tree in a temporary folder. Starting a process on a pid in use ends the one there: its
// new folder is made before the old one goes, so it has an inode number of its own, as the kernel
// gives it (a file system would hand a freed number out again).
struct FakeProc {
    QTemporaryDir dir;
    void start(int pid, const QByteArray& name)
    {
        const QString fresh = dir.filePath(QString("new-%1").arg(pid));
        ASSERT_TRUE(QDir().mkpath(fresh));
        write(fresh + "/comm", name);
        end(pid);
        ASSERT_TRUE(QDir().rename(fresh, dir.filePath(QString::number(pid))));
    }
    // The same process under another name, as after exec: its folder stays as it was.
    void rename(int pid, const QByteArray& name) { write(dir.filePath(QString("%1/comm").arg(pid)), name); }
    void end(int pid) { QDir(dir.filePath(QString::number(pid))).removeRecursively(); }
    static void write(const QString& path, const QByteArray& name)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(name + "\n");
    }
};

QStringList listed(const ProcScan& scan)
{
    QStringList out;
    for (const ProcessInfo& p : scan.running())
        out << QString("%1 %2").arg(p.pid).arg(p.name);
    return out;
}

} // namespace

TEST(ProcScan, ReadsANameOnlyForAProcessItHasNotSeen)
{
    struct Case {
        const char* what;
        int scansBefore; // 1: the processes are new to the scan; 2: their names are settled
        std::function<void(FakeProc&)> change;
        QStringList expected;
    };
    const Case cases[] = {
        {"an unchanged list reads no name again", 2, [](FakeProc& p) { p.rename(5, "zoom"); }, {"5 bash", "6 sleep"}},
        {"a fresh child that runs its program is read once more",
         1,
         [](FakeProc& p) { p.rename(5, "zoom"); },
         {"5 zoom", "6 sleep"}},
        {"a reused pid is a new process", 2, [](FakeProc& p) { p.start(5, "teams"); }, {"5 teams", "6 sleep"}},
        {"a process that ended is gone", 2, [](FakeProc& p) { p.end(6); }, {"5 bash"}},
        {"a new process is read", 2, [](FakeProc& p) { p.start(7, "webex"); }, {"5 bash", "6 sleep", "7 webex"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeProc proc;
        proc.start(5, "bash");
        proc.start(6, "sleep");
        const ProcScan scan(proc.dir.path());
        for (int i = 0; i < c.scansBefore; ++i)
            EXPECT_EQ(listed(scan), QStringList({"5 bash", "6 sleep"}));
        c.change(proc);
        EXPECT_EQ(listed(scan), c.expected);
        EXPECT_EQ(listed(scan), c.expected) << "the next scan";
    }
}

TEST(ButtonWatch, EachListenerHearsEveryPressUntilItsOwnSubscriptionEnds)
{
    FakeButtonWatch watch;
    std::vector<std::pair<char, int>> heard;
    Subscription popover = watch.listen([&](int b) { heard.push_back({'p', b}); });
    Subscription hub = watch.listen([&](int b) { heard.push_back({'h', b}); });
    EXPECT_EQ(watch.watchCalls, 1) << "the desktop is asked once, for the first listener";

    watch.press(ButtonWatch::right);
    popover.reset();
    watch.press(ButtonWatch::middle);
    EXPECT_EQ(heard, (std::vector<std::pair<char, int>>{{'p', 3}, {'h', 3}, {'h', 2}}));
    EXPECT_TRUE(watch.watching());
    hub.reset();
    EXPECT_FALSE(watch.watching());
    EXPECT_EQ(watch.watchCalls, 2) << "and told once when the last one goes";

    // Only the left and the right button close a panel from outside.
    std::vector<int> closing;
    for (int b : {1, 2, 3, 8, 9})
        if (ButtonWatch::isOutsideClickButton(b))
            closing.push_back(b);
    EXPECT_EQ(closing, (std::vector<int>{1, 3}));
}

TEST(ButtonWatch, AListenerMayStopItselfOrAnotherWhileBeingTold)
{
    FakeButtonWatch watch;
    int firstCalls = 0;
    int secondCalls = 0;
    Subscription second;
    Subscription first = watch.listen([&](int) {
        ++firstCalls;
        first.reset();
        second.reset();
    });
    second = watch.listen([&](int) { ++secondCalls; });
    watch.press();
    watch.press();
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0) << "stopped before its turn";
    EXPECT_FALSE(watch.watching());
}

TEST(ButtonWatch, ADesktopWithoutPressesGivesAnEmptySubscription)
{
    FakeButtonWatch watch;
    watch.canWatch = false;
    Subscription s = watch.listen([](int) { FAIL(); });
    EXPECT_FALSE(s);
    EXPECT_FALSE(watch.watching());
    watch.press();

    watch.canWatch = true;
    auto outliving = std::make_unique<FakeButtonWatch>();
    Subscription late = outliving->listen([](int) {});
    EXPECT_TRUE(late);
    outliving.reset();
    late.reset(); // the watch is gone: nothing to stop, no crash
}
