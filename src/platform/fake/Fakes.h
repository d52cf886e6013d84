#pragma once

// In-memory stand-ins for the platform services, for tests: time and delays run by hand, and
// every effect is recorded instead of reaching the desktop.

#include "platform/Platform.h"
#include "platform/XkbKeymap.h"

#include <QDir>
#include <QJsonObject>
#include <QPointer>

#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace brixol {

class FakeClock final : public Clock {
public:
    double now() const override { return t; }
    double t = 100.0;
};

// Deferred jobs wait for runPending(); delayed jobs for advance() to reach their time.
class FakeScheduler final : public Scheduler {
public:
    explicit FakeScheduler(FakeClock& clock) : clock_(clock) {}

    void defer(QObject* owner, std::function<void()> job) override { after(0, owner, std::move(job)); }
    void after(double seconds, QObject* owner, std::function<void()> job) override
    {
        jobs_.push_back(
            {clock_.t + std::max(0.0, seconds), seq_++, QPointer<QObject>(owner), owner != nullptr, std::move(job)});
    }

    // Runs every job due by now, in time order (then in order of scheduling), including jobs that
    // those jobs schedule for now.
    void runPending() { runUntil(clock_.t); }

    void advance(double seconds)
    {
        const double end = clock_.t + seconds;
        runUntil(end);
        clock_.t = end;
    }

    std::size_t pendingCount() const { return jobs_.size(); }

private:
    struct Job {
        double due;
        long seq;
        QPointer<QObject> owner;
        bool hadOwner;
        std::function<void()> job;
    };
    void runUntil(double end)
    {
        for (;;) {
            auto next = jobs_.end();
            for (auto it = jobs_.begin(); it != jobs_.end(); ++it)
                if (it->due <= end &&
                    (next == jobs_.end() || it->due < next->due || (it->due == next->due && it->seq < next->seq)))
                    next = it;
            if (next == jobs_.end())
                return;
            Job job = std::move(*next);
            jobs_.erase(next);
            clock_.t = std::max(clock_.t, job.due);
            if (!job.hadOwner || job.owner)
                job.job();
        }
    }

    FakeClock& clock_;
    std::vector<Job> jobs_;
    long seq_ = 0;
};

class MemoryDefaults final : public UserDefaults {
public:
    QJsonValue value(const QString& key) const override { return values.value(key); }
    void setValue(const QString& key, const QJsonValue& value) override
    {
        values.insert(key, value);
        ++writes[key];
    }
    void remove(const QString& key) override { values.remove(key); }
    QStringList keys() const override { return values.keys(); }
    bool unreadableAtOpen() const override { return unreadable; }
    void keepCopy() override { copies.push_back(values); }

    QJsonObject values;
    std::map<QString, int> writes;
    bool unreadable = false;
    std::vector<QJsonObject> copies; // the values as they were at each keepCopy()
};

class FakeLoginItem final : public LoginItem {
public:
    Status status() const override { return current; }
    bool registerItem() override
    {
        ++registerCalls;
        current = statusAfterRegister;
        return current == Status::Enabled;
    }
    bool unregisterItem() override
    {
        ++unregisterCalls;
        if (unregisterFails)
            return false;
        current = Status::NotRegistered;
        return true;
    }

    Status current = Status::NotRegistered;
    Status statusAfterRegister = Status::Enabled;
    bool unregisterFails = false;
    int registerCalls = 0;
    int unregisterCalls = 0;
};

class FakeStatusItem final : public StatusItem {
public:
    void show() override { shown = true; }
    void setIcon(const QIcon& i) override
    {
        icon = i;
        ++iconUpdates;
    }
    void setOnClick(std::function<void()> f) override { onClick = std::move(f); }
    std::optional<QRect> geometry() const override { return rect; }

    void click()
    {
        if (onClick)
            onClick();
    }

    bool shown = false;
    QIcon icon;
    int iconUpdates = 0;
    std::function<void()> onClick;
    std::optional<QRect> rect;
};

class FakeScreens final : public Screens {
public:
    QList<ScreenInfo> screens() const override { return list; }
    void setOnChanged(std::function<void()> f) override { onChanged = std::move(f); }

    void change()
    {
        if (onChanged)
            onChanged();
    }

    QList<ScreenInfo> list{{"fake-0", QRectF(0, 0, 1920, 1080), 1}};
    std::function<void()> onChanged;
};

class FakeTickSource final : public TickSource {
public:
    void start(double i, std::function<void()> f) override
    {
        interval = i;
        onTick = std::move(f);
    }
    void stop() override
    {
        onTick = nullptr;
        sleeping = false;
    }
    bool running() const override { return bool(onTick); }
    // The slow beat is not modelled: a sleeping source skips every beat.
    void sleep(double checkEvery) override
    {
        sleeping = running();
        if (sleeping)
            sleepCheck = checkEvery;
    }
    void wake() override { sleeping = false; }
    bool asleep() const override { return sleeping; }

    // One beat of the period: input that arrived since the last one is delivered first (it may
    // wake the source); a sleeping source then skips the beat.
    void tick()
    {
        if (sleeping && beforeBeat)
            beforeBeat();
        if (sleeping) {
            ++skipped;
            return;
        }
        if (onTick)
            onTick();
    }

    double interval = 0;
    double sleepCheck = 0; // the slow beat asked for by the last sleep
    std::function<void()> onTick;
    std::function<void()> beforeBeat;
    bool sleeping = false;
    int skipped = 0;
};

class FakeAppearance final : public Appearance {
public:
    bool dark() const override { return isDark; }
    void onChanged(std::function<void()> f) override { listeners.push_back(std::move(f)); }

    void set(bool d)
    {
        isDark = d;
        for (const auto& f : listeners)
            f();
    }

    bool isDark = false;
    std::vector<std::function<void()>> listeners;
};

class FakeInputPoll final : public InputPoll {
public:
    InputSnapshot poll(bool = false) override
    {
        ++polls;
        seen = state;
        return state;
    }
    std::bitset<256> keyMap() override
    {
        ++keyMapReads;
        return state.keys;
    }
    ModifierKeys modifierKeys() override { return codes; }

    bool watchActivity(std::function<void()> f) override
    {
        onActivity = std::move(f);
        return canWatch;
    }
    // Tells the watcher when the state differs from what the last poll saw, as the devices' events
    // would have.
    void deliver()
    {
        const bool moved = state.pointer != seen.pointer || state.left != seen.left || state.right != seen.right ||
                           state.middle != seen.middle || state.modifiers != seen.modifiers ||
                           state.keys != seen.keys || state.leftPresses != seen.leftPresses ||
                           state.rightPresses != seen.rightPresses;
        if (moved && onActivity)
            std::exchange(onActivity, {})();
    }
    InputSnapshot state;
    InputSnapshot seen;
    int polls = 0;
    int keyMapReads = 0;
    // The usual pc105 mapping: Shift_L 50, Shift_R 62, Control_L 37, Control_R 105.
    ModifierKeys codes{std::bitset<256>().set(50).set(62), std::bitset<256>().set(37).set(105)};
    bool canWatch = true;
    std::function<void()> onActivity;
};

// Calendar time set by hand (seconds since 2001-01-01 UTC).
class FakeWallClock final : public WallClock {
public:
    double now() const override { return t; }
    double t = 700000000.0;
};

// A clipboard whose content a test sets as another program would (offer()), and whose writes by
// the program are recorded.
class FakeClipboard final : public Clipboard {
public:
    struct Content {
        QStringList types;
        std::optional<QString> text;
        QList<QUrl> urls;
        QImage image;
    };

    std::uint64_t changeCount() const override
    {
        ++countReads;
        return count;
    }
    void setOnChanged(std::function<void()> f) override { onChanged = std::move(f); }
    // Reads the content when asked; answers at once, or when the test says with `answer()` while
    // `deferred` (an owner that is slow to answer). An answer to a context that is gone is dropped.
    void capture(QObject* context, const ClipboardLimits& limits, std::function<void(ClipboardContent)> done) override
    {
        ++captures;
        ClipboardContent c = read(limits);
        if (!deferred) {
            done(std::move(c));
            return;
        }
        waiting.push_back([context = QPointer<QObject>(context), c = std::move(c), done = std::move(done)]() mutable {
            if (context)
                done(std::move(c));
        });
    }
    // Answers later, when the test calls answerPastes(), from the content offered then: the text
    // of the clipboard, or `selection` for the middle button's source; cut to whole characters.
    void pasteText(QObject* context, Source from, qint64 maxBytes,
                   std::function<void(std::optional<QString>)> done) override
    {
        pastes.push_back({context, from, maxBytes, std::move(done)});
    }
    void answerPastes()
    {
        for (auto asked = std::exchange(pastes, {}); Paste & p : asked) {
            if (!p.context)
                continue;
            std::optional<QString> t = p.from == Source::selection ? selection : content.text;
            if (t && t->toUtf8().size() > p.maxBytes) {
                qsizetype n = 0;
                for (qint64 bytes = 0; n < t->size(); n += t->at(n).isHighSurrogate() ? 2 : 1) {
                    bytes += QStringView(*t).mid(n, t->at(n).isHighSurrogate() ? 2 : 1).toUtf8().size();
                    if (bytes > p.maxBytes)
                        break;
                }
                t->truncate(n);
            }
            p.done(std::move(t));
        }
    }
    // Answers the captures asked so far, oldest first.
    void answer()
    {
        auto now = std::move(waiting);
        waiting.clear();
        for (auto& f : now)
            f();
    }
    // What the other program offers now, as the test sees it.
    QStringList types() const { return content.types; }
    std::optional<QString> text() const { return content.text; }
    std::optional<QByteArray> data(const QString& type) const
    {
        if (!content.types.contains(type))
            return std::nullopt;
        if (auto it = raw.find(type); it != raw.end())
            return it->second;
        if (type.startsWith("text/plain") && content.text)
            return content.text->toUtf8();
        return QByteArray();
    }
    bool setText(const QString& t) override
    {
        if (refused())
            return false;
        content = {{"text/plain"}, t, {}, {}};
        raw.clear();
        grew();
        ++writes;
        return true;
    }
    bool setImage(const QImage& i) override
    {
        if (refused())
            return false;
        content = {{"image/png"}, std::nullopt, {}, i};
        raw.clear();
        grew();
        ++writes;
        return true;
    }

    bool setData(const std::vector<std::pair<QString, QByteArray>>& formats) override
    {
        if (refused())
            return false;
        Content c;
        raw.clear();
        for (const auto& [type, bytes] : formats) {
            c.types << type;
            raw[type] = bytes;
            if (type == "text/plain")
                c.text = QString::fromUtf8(bytes);
        }
        content = std::move(c);
        grew();
        ++writes;
        ++dataWrites;
        return true;
    }
    void clear() override
    {
        content = {};
        raw.clear();
        grew();
        ++clears;
    }

    bool refused()
    {
        if (refusals == 0)
            return false;
        --refusals;
        return true;
    }

    // Another program copies `c`.
    void offer(Content c, std::map<QString, QByteArray> bytes = {})
    {
        content = std::move(c);
        raw = std::move(bytes);
        grew();
    }
    void offerText(const QString& t) { offer({{"text/plain"}, t, {}, {}}); }

    struct Paste {
        QPointer<QObject> context;
        Source from;
        qint64 maxBytes;
        std::function<void(std::optional<QString>)> done;
    };
    std::vector<Paste> pastes;        // asked for, not answered yet
    std::optional<QString> selection; // the text last selected in another program
    Content content;
    std::function<void()> onChanged;
    std::map<QString, QByteArray> raw; // bytes of the types other than the plain text
    std::uint64_t count = 1;
    int writes = 0;
    int dataWrites = 0;
    int clears = 0;
    int refusals = 0; // the next writes refused, as after a newer claim by another client
    int captures = 0;
    int contentReads = 0; // captures that read the content
    int dataReads = 0;    // raw bytes of one type read
    bool deferred = false;
    std::vector<std::function<void()>> waiting;
    mutable int countReads = 0;

private:
    void grew()
    {
        ++count;
        if (onChanged)
            onChanged();
    }
    ClipboardContent read(const ClipboardLimits& limits)
    {
        ++contentReads;
        ClipboardContent c;
        c.types = content.types;
        for (const QString& type : c.types)
            if (concealedClipboardTypes().contains(type))
                return c;
        if (limits.textBytes > 0) {
            c.urls = content.urls;
            c.text = content.text;
            if (c.text && c.text->toUtf8().size() > limits.textBytes) {
                c.text.reset();
                c.textTooLong = true;
            }
        }
        if (limits.imageBytes > 0)
            c.image = content.image;
        qint64 left = limits.rawBytes;
        for (const QString& type : c.types) {
            if (left <= 0 || !isClipboardContentType(type))
                continue;
            ++dataReads;
            QByteArray bytes = data(type).value_or(QByteArray());
            if (bytes.size() > left)
                continue;
            left -= bytes.size();
            c.formats.emplace_back(type, std::move(bytes));
        }
        return c;
    }
};

// A folder watch that reports only what the test says happened.
class FakeDirectoryWatch final : public DirectoryWatch {
public:
    bool watch(const QString& d, std::function<void()> f) override
    {
        ++watchCalls;
        if (!canWatch(d))
            return false;
        dir = d;
        onChange = std::move(f);
        return true;
    }
    void cancel() override
    {
        dir.clear();
        onChange = nullptr;
    }
    bool watching() const override { return bool(onChange); }

    void change()
    {
        if (onChange)
            onChange();
    }
    // The watched folder was removed.
    void lose() { cancel(); }

    std::function<bool(const QString&)> canWatch = [](const QString& d) { return QDir(d).exists(); };
    QString dir;
    std::function<void()> onChange;
    int watchCalls = 0;
};

class FakeProcesses final : public Processes {
public:
    QList<ProcessInfo> running() const override { return list; }
    QList<ProcessInfo> list;
};

// Answers every alert with `answer` and keeps what it was shown.
class FakeAlerts final : public Alerts {
public:
    struct Shown {
        QString message, informative;
        QStringList buttons;
    };
    int run(const QString& message, const QString& informative, const QStringList& buttons) override
    {
        shown.push_back({message, informative, buttons});
        return answer;
    }
    std::vector<Shown> shown;
    int answer = 0;
};

class FakeSounds final : public Sounds {
public:
    void play(Sound sound) override { played.push_back(sound); }
    std::vector<Sound> played;
};

class FakeStackWatch final : public StackWatch {
public:
    void setOnForeignRestack(std::function<void()> f) override { onRestack = std::move(f); }
    void restacked()
    {
        if (onRestack)
            onRestack();
    }
    std::function<void()> onRestack;
};

// A compositing manager the test stops and starts.
class FakeCompositorWatch final : public CompositorWatch {
public:
    bool running() const override { return on; }
    void setOnChanged(std::function<void(bool)> f) override { onChanged = std::move(f); }
    void set(bool running)
    {
        if (running == on)
            return;
        on = running;
        if (onChanged)
            onChanged(on);
    }
    bool on = true;
    std::function<void(bool)> onChanged;
};

// A key monitor that delivers what the test types; `canInstall` false plays a desktop without it.
class FakeKeyMonitor final : public KeyMonitor {
public:
    // Every key but the modifiers (Shift, Control, Alt, Super on both sides), as X sets it up.
    static std::set<std::uint8_t> allKeysRepeat()
    {
        std::set<std::uint8_t> keys;
        for (int code = 8; code < 256; ++code)
            if (code != 50 && code != 62 && code != 37 && code != 105 && code != 64 && code != 108 && code != 133 &&
                code != 134)
                keys.insert(std::uint8_t(code));
        return keys;
    }

    bool available() const override { return canInstall; }
    bool install(Handler h) override
    {
        ++installCalls;
        if (!canInstall)
            return false;
        onKey = std::move(h);
        return true;
    }
    void remove() override
    {
        ++removeCalls;
        onKey = nullptr;
    }
    bool installed() const override { return bool(onKey); }

    std::optional<KeyRepeat> repeatOf(std::uint8_t code) const override
    {
        return repeating.contains(code) ? std::optional(repeat) : std::nullopt;
    }
    bool stillHeld(std::uint8_t code) override { return held.contains(code); }

    // A tap: down and up again at once.
    void press(std::uint8_t code, std::uint8_t modifiers = 0)
    {
        hold(code, modifiers);
        release(code);
    }
    void hold(std::uint8_t code, std::uint8_t modifiers = 0)
    {
        held.insert(code);
        if (onKey)
            onKey(KeyPress{code, modifiers});
    }
    void release(std::uint8_t code)
    {
        held.erase(code);
        if (onKey)
            onKey(KeyPress{code, 0, true});
    }

    KeyRepeat repeat;
    std::set<std::uint8_t> repeating = allKeysRepeat();
    std::set<std::uint8_t> held;
    bool canInstall = true;
    Handler onKey;
    int installCalls = 0;
    int removeCalls = 0;
};

// A capture whose starts, frames and system stops happen when the test says so. Every start is
// kept in `starts`, in order; a stream counts as running from its successful start until it is
// stopped or destroyed.
class FakeScreenCapture final : public ScreenCapture {
public:
    std::map<std::uint64_t, std::uint32_t> presentedInto; // stream -> the window it draws into
    struct Start {
        ScreenInfo screen;
        QPointer<QObject> owner;
        StreamHandlers handlers;
        Started started;
        std::uint64_t stream = 0; // set once it succeeded
        bool ended = false;       // succeeded or failed
    };
    struct Grab {
        ScreenInfo screen;
        Rect rect;
        QPointer<QObject> owner;
        Grabbed done;
    };

    class Stream final : public ScreenStream {
    public:
        Stream(FakeScreenCapture& capture, std::uint64_t id) : capture_(capture), id_(id)
        {
            capture_.running_.insert(id);
        }
        ~Stream() override { stop(); }
        std::uint64_t id() const override { return id_; }
        void setContents(const Rect& r) override { capture_.contents[id_] = r; }
        void presentInto(std::uint32_t window) override { capture_.presentedInto[id_] = window; }
        void stop() override { capture_.running_.erase(id_); }

    private:
        FakeScreenCapture& capture_;
        std::uint64_t id_;
    };

    void startStream(const ScreenInfo& screen, QObject* owner, StreamHandlers handlers, Started started) override
    {
        starts.push_back({screen, owner, std::move(handlers), std::move(started)});
    }
    void grab(const ScreenInfo& screen, const Rect& rect, QObject* owner, Grabbed done) override
    {
        grabs.push_back({screen, rect, owner, std::move(done)});
    }

    // Ends start `i` with a running stream; returns its id.
    std::uint64_t succeed(std::size_t i)
    {
        Start& s = starts.at(i);
        s.ended = true;
        s.stream = nextId_++;
        auto stream = std::make_unique<Stream>(*this, s.stream);
        if (s.owner)
            s.started(std::move(stream), std::nullopt);
        return s.stream;
    }
    void fail(std::size_t i, CaptureError error)
    {
        Start& s = starts.at(i);
        s.ended = true;
        if (s.owner)
            s.started(nullptr, error);
    }
    // A frame of start `i`'s stream reaches the main thread (while its owner lives), even after
    // the stream was stopped: a frame may already be on its way when the stop happens.
    std::shared_ptr<const ScreenFrame> deliver(std::size_t i, Rect shown = {0, 0, 1, 1})
    {
        Start& s = starts.at(i);
        auto frame = std::make_shared<ScreenFrame>(ScreenFrame{s.stream, QImage(8, 8, QImage::Format_RGB32), shown});
        if (s.owner && s.handlers.frame)
            s.handlers.frame(frame);
        return frame;
    }
    // The system ends start `i`'s stream.
    void systemStop(std::size_t i, CaptureError error = {CaptureError::Kind::displayGone, {}})
    {
        Start& s = starts.at(i);
        running_.erase(s.stream);
        if (s.owner && s.handlers.stopped)
            s.handlers.stopped(s.stream, error);
    }

    std::size_t running() const { return running_.size(); }
    bool isRunning(std::uint64_t id) const { return running_.count(id) != 0; }

    std::vector<Start> starts;
    std::vector<Grab> grabs;
    std::map<std::uint64_t, Rect> contents; // the last contents each stream was asked for

private:
    std::set<std::uint64_t> running_;
    std::uint64_t nextId_ = 1;
};

// Presses reported when the test says a button went down; `canWatch` false plays a desktop
// that cannot report them.
class FakeButtonWatch final : public ButtonWatch {
public:
    bool watching() const { return listening(); }
    void press(int button = left) { report(button); }

    bool canWatch = true;
    int watchCalls = 0;

protected:
    bool watch(bool on) override
    {
        ++watchCalls;
        return !on || canWatch;
    }
};

// The active window as the test sets it; activations are recorded and make the window active.
class FakeActiveWindow final : public ActiveWindow {
public:
    std::optional<Id> current() override { return active; }
    void activate(Id window) override
    {
        activated.push_back(window);
        active = window;
    }
    std::optional<QString> windowClass(Id window) override
    {
        auto it = classes.find(window);
        return it == classes.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    std::optional<Id> active;
    std::vector<Id> activated;
    std::map<Id, QString> classes; // a window missing here has an unreadable class
};

// Records every stroke; `present` false plays a desktop without synthetic input. `onPost` lets
// a test play the focused program's answer (a copy puts the selection on the clipboard).
class FakeKeyPoster final : public KeyPoster {
public:
    bool available() const override { return present; }
    bool post(const KeyStroke& stroke) override
    {
        if (!present)
            return false;
        posted.push_back(stroke);
        if (onPost)
            onPost(stroke);
        return true;
    }
    bool keyboardGrabbed() override { return grabbed; }
    bool present = true;
    bool grabbed = false; // a client holds the keyboard
    std::vector<KeyStroke> posted;
    std::function<void(const KeyStroke&)> onPost;
};

class FakeInputRegion final : public InputRegion {
public:
    void set(QWindow& window, const QRegion& region) override { regions[&window] = region; }
    std::map<QWindow*, QRegion> regions;
};

// Answers what the test sets; the windows asked about are recorded.
class FakeCaptureExclusion final : public CaptureExclusion {
public:
    bool exclude(QWindow& window) override
    {
        asked.push_back(&window);
        return answer;
    }
    bool answer = false;
    std::vector<QWindow*> asked;
};

class FakeFileReveal final : public FileReveal {
public:
    void reveal(const QString& path) override { revealed.push_back(path); }
    std::vector<QString> revealed;
};

// Offline key maps compiled from names with the system's rules ("us,ara"); none until load().
// Selections are recorded.
class FakeKeyboardLayouts final : public KeyboardLayouts {
public:
    void load(const QString& layouts, const QString& model = "pc105", const QString& variants = {})
    {
        map = XkbKeymap::fromNames("evdev", model, layouts, variants);
    }
    std::vector<KeyboardGroup> groups() override
    {
        ++reads;
        return map ? map->groups() : std::vector<KeyboardGroup>{};
    }
    QString text(int group, const char* keyName, bool shifted) const override
    {
        return map ? map->text(group, keyName, shifted) : QString();
    }
    bool select(int group) override
    {
        selected.push_back(group);
        return true;
    }
    std::unique_ptr<XkbKeymap> map;
    std::vector<int> selected;
    int reads = 0;
};

// The selection colour kept in memory; `writable` false plays a style sheet that cannot be written.
class FakeSelectionColor final : public SelectionColor {
public:
    std::optional<QString> value() const override { return stored; }
    bool setValue(const std::optional<QString>& v, const QColor& c) override
    {
        ++writes;
        if (!writable)
            return false;
        stored = v;
        color = c;
        return true;
    }
    std::optional<QString> stored;
    QColor color;
    bool writable = true;
    int writes = 0;
};

// A translator whose answers the test gives: requests wait in `requests` until finish().
class FakeTranslator final : public Translator {
public:
    struct Request {
        QString text, source, target;
        QPointer<QObject> owner;
        Done done;
    };
    Availability availability(const QString& source, const QString& target) override
    {
        asked.push_back(source + ">" + target);
        return answer;
    }
    void translate(const QString& text, const QString& source, const QString& target, QObject* owner,
                   Done done) override
    {
        requests.push_back({text, source, target, owner, std::move(done)});
    }
    void finish(std::size_t i, std::optional<QString> translation)
    {
        Request& r = requests.at(i);
        if (r.owner)
            r.done(std::move(translation));
    }
    Availability answer = Availability::installed;
    std::vector<QString> asked;
    std::vector<Request> requests;
};

// A platform made of fakes, with typed access to each for the test to drive.
struct FakePlatform {
    FakePlatform()
    {
        auto c = std::make_unique<FakeClock>();
        clock = c.get();
        auto s = std::make_unique<FakeScheduler>(*clock);
        scheduler = s.get();
        auto d = std::make_unique<MemoryDefaults>();
        defaults = d.get();
        auto l = std::make_unique<FakeLoginItem>();
        loginItem = l.get();
        auto si = std::make_unique<FakeStatusItem>();
        statusItem = si.get();
        auto sc = std::make_unique<FakeScreens>();
        screens = sc.get();
        auto t = std::make_unique<FakeTickSource>();
        tick = t.get();
        auto a = std::make_unique<FakeAppearance>();
        appearance = a.get();
        auto in = std::make_unique<FakeInputPoll>();
        input = in.get();
        tick->beforeBeat = [this] { input->deliver(); };
        platform.clock = std::move(c);
        platform.scheduler = std::move(s);
        platform.defaults = std::move(d);
        platform.loginItem = std::move(l);
        platform.statusItem = std::move(si);
        platform.screens = std::move(sc);
        platform.tick = std::move(t);
        platform.appearance = std::move(a);
        platform.input = std::move(in);
        platform.windows = std::make_unique<WindowStack>([this](QWindow* w) { raised.push_back(w); });
        wallClock = own<FakeWallClock>(platform.wallClock);
        clipboard = own<FakeClipboard>(platform.clipboard);
        shotWatch = own<FakeDirectoryWatch>(platform.shotWatch);
        screenshotDefaults = own<MemoryDefaults>(platform.screenshotDefaults);
        processes = own<FakeProcesses>(platform.processes);
        alerts = own<FakeAlerts>(platform.alerts);
        sounds = own<FakeSounds>(platform.sounds);
        stackWatch = own<FakeStackWatch>(platform.stackWatch);
        compositor = own<FakeCompositorWatch>(platform.compositor);
        keyMonitor = own<FakeKeyMonitor>(platform.keyMonitor);
        capture = own<FakeScreenCapture>(platform.capture);
        buttonWatch = own<FakeButtonWatch>(platform.buttonWatch);
        activeWindow = own<FakeActiveWindow>(platform.activeWindow);
        inputRegion = own<FakeInputRegion>(platform.inputRegion);
        keyPoster = own<FakeKeyPoster>(platform.keyPoster);
        captureExclusion = own<FakeCaptureExclusion>(platform.captureExclusion);
        fileReveal = own<FakeFileReveal>(platform.fileReveal);
        keyboardLayouts = own<FakeKeyboardLayouts>(platform.keyboardLayouts);
        selectionColor = own<FakeSelectionColor>(platform.selectionColor);
        translator = own<FakeTranslator>(platform.translator);
    }

    Platform platform;
    FakeClock* clock;
    FakeScheduler* scheduler;
    MemoryDefaults* defaults;
    FakeLoginItem* loginItem;
    FakeStatusItem* statusItem;
    FakeScreens* screens;
    FakeTickSource* tick;
    FakeAppearance* appearance;
    FakeInputPoll* input;
    std::vector<QWindow*> raised;
    FakeWallClock* wallClock;
    FakeClipboard* clipboard;
    FakeDirectoryWatch* shotWatch;
    MemoryDefaults* screenshotDefaults;
    FakeProcesses* processes;
    FakeAlerts* alerts;
    FakeSounds* sounds;
    FakeStackWatch* stackWatch;
    FakeCompositorWatch* compositor;
    FakeKeyMonitor* keyMonitor;
    FakeScreenCapture* capture;
    FakeButtonWatch* buttonWatch;
    FakeActiveWindow* activeWindow;
    FakeInputRegion* inputRegion;
    FakeKeyPoster* keyPoster;
    FakeCaptureExclusion* captureExclusion;
    FakeFileReveal* fileReveal;
    FakeKeyboardLayouts* keyboardLayouts;
    FakeSelectionColor* selectionColor;
    FakeTranslator* translator;

private:
    template <class Fake, class Service> static Fake* own(std::unique_ptr<Service>& slot)
    {
        auto fake = std::make_unique<Fake>();
        Fake* raw = fake.get();
        slot = std::move(fake);
        return raw;
    }
};

} // namespace brixol
