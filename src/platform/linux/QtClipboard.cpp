#include "platform/linux/QtClipboard.h"

#include "platform/linux/Xcb.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMimeData>
#include <QSet>

#include <xcb/xfixes.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace brixol {

namespace {

Q_LOGGING_CATEGORY(lcClipboard, "brixol.clipboard")

using Clock = std::chrono::steady_clock;

const QMimeData* current()
{
    return QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
}

const char* const textTargets[] = {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain"};
const char* const imageTypes[] = {"image/png", "image/tiff", "image/jpeg", "image/bmp"};

bool isConcealed(const QStringList& types)
{
    for (const QString& type : types)
        if (concealedClipboardTypes().contains(type))
            return true;
    return false;
}

// Qt's own name for the classic text targets, as Qt's readers would list it.
void addPlainText(QStringList& types)
{
    if ((types.contains("UTF8_STRING") || types.contains("STRING")) && !types.contains("text/plain"))
        types.push_back("text/plain");
}

// The text of UTF-8 bytes that may end inside a character (a read cut to its limit): the partial
// character is left out rather than turned into a replacement mark.
QString wholeUtf8(QByteArray bytes)
{
    qsizetype lead = bytes.size();
    while (lead > 0 && bytes.size() - lead < 4 && (quint8(bytes[lead - 1]) & 0xc0) == 0x80)
        --lead;
    if (lead > 0) {
        const quint8 first = quint8(bytes[lead - 1]);
        const qsizetype length = first >= 0xf0 ? 4 : first >= 0xe0 ? 3 : first >= 0xc0 ? 2 : 1;
        if (lead - 1 + length > bytes.size())
            bytes.truncate(lead - 1);
    }
    return QString::fromUtf8(bytes);
}

// A text cut to at most `maxBytes` of UTF-8, at a character's end.
QString cutText(const QString& text, qint64 maxBytes)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes)
        return text;
    bytes.truncate(qsizetype(maxBytes));
    return wholeUtf8(std::move(bytes));
}

QList<QUrl> parseUriList(const QByteArray& bytes)
{
    QList<QUrl> out;
    for (const QByteArray& line : bytes.split('\n')) {
        const QByteArray entry = line.trimmed();
        if (!entry.isEmpty() && !entry.startsWith('#'))
            out.push_back(QUrl::fromEncoded(entry));
    }
    return out;
}

} // namespace

// One connection of its own to the X server with a window that receives the owner's answers.
// Every wait for the owner ends at a deadline, and no value larger than the caller allows is
// taken: its size is asked first, and a transfer in parts stops once it passes the limit.
class QtClipboard::Reader {
public:
    enum class Outcome { ok, refused, timedOut, tooLarge };
    struct Result {
        Outcome outcome = Outcome::refused;
        QByteArray data;
    };

    // `stop`, when readable, ends every wait at once (-1: nothing ends them early). `perAnswer`
    // bounds the wait for each single answer, within a read's own deadline.
    Reader(std::chrono::milliseconds perAnswer, int stop = -1) : perAnswer_(perAnswer), stop_(stop)
    {
        const XcbConnection x = connectXcb();
        c_ = x.connection;
        root_ = x.root;
        if (root_ == XCB_NONE) {
            xcb_disconnect(c_);
            c_ = nullptr;
            return;
        }
        clipboard_ = atom("CLIPBOARD");
        primary_ = atom("PRIMARY");
        property_ = atom("BRIXOL_CLIPBOARD");
        incr_ = atom("INCR");
        makeWindow();
    }
    ~Reader()
    {
        if (c_)
            xcb_disconnect(c_);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    bool connected() const { return c_ != nullptr; }
    xcb_connection_t* connection() const { return c_; }
    xcb_window_t root() const { return root_; }
    xcb_atom_t clipboard() const { return clipboard_; }
    xcb_atom_t primary() const { return primary_; }

    // Events that are no answer to a read (owner changes, for one) go here; dropped without it.
    std::function<void(const xcb_generic_event_t*)> other;

    xcb_atom_t atom(const QByteArray& name)
    {
        if (const auto it = atoms_.constFind(name); it != atoms_.constEnd())
            return *it;
        auto r = xcbReply(
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::uint16_t(name.size()), name.constData()), nullptr));
        const xcb_atom_t a = r ? r->atom : XCB_NONE;
        if (a != XCB_NONE)
            atoms_.insert(name, a);
        return a;
    }

    // The names of `atoms`, in order, without repeats. Names not known yet are asked all at once:
    // one wait for the server, however long the list.
    QStringList names(const xcb_atom_t* atoms, qsizetype n)
    {
        if (names_.size() > 65536)
            names_.clear(); // atoms are the server's for good; a flood of new ones must not pile up here
        std::vector<std::pair<xcb_atom_t, xcb_get_atom_name_cookie_t>> asked;
        QSet<xcb_atom_t> seen;
        for (qsizetype i = 0; i < n; ++i)
            if (atoms[i] != XCB_NONE && !names_.contains(atoms[i]) && !seen.contains(atoms[i])) {
                seen.insert(atoms[i]);
                asked.emplace_back(atoms[i], xcb_get_atom_name(c_, atoms[i]));
            }
        for (const auto& [a, cookie] : asked) {
            auto r = xcbReply(xcb_get_atom_name_reply(c_, cookie, nullptr));
            names_.insert(
                a, r ? QString::fromLatin1(xcb_get_atom_name_name(r.get()), xcb_get_atom_name_name_length(r.get()))
                     : QString());
        }
        QStringList out;
        QSet<QString> listed;
        for (qsizetype i = 0; i < n; ++i) {
            const QString name = names_.value(atoms[i]);
            if (!name.isEmpty() && !listed.contains(name)) {
                listed.insert(name);
                out.push_back(name);
            }
        }
        return out;
    }

    // The selection's owner now (one round trip to the server, never to the owner). Owner
    // changes reported before the answer are handed to `other` first.
    xcb_window_t owner() { return owner(clipboard_); }
    xcb_window_t owner(xcb_atom_t selection)
    {
        auto r = xcbReply(xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, selection), nullptr));
        while (xcb_generic_event_t* e = xcb_poll_for_queued_event(c_)) {
            Event event(e, &std::free);
            if (other)
                other(e);
        }
        return r ? r->owner : XCB_NONE;
    }

    // Leaves the selection without owner.
    void disown()
    {
        xcb_set_selection_owner(c_, XCB_NONE, clipboard_, XCB_CURRENT_TIME);
        xcb_flush(c_);
    }

    // The owner's data for `target`, at most `maxBytes` of it; with `cut`, a longer value is cut
    // to that length instead of refused.
    Result read(const QByteArray& target, qint64 maxBytes, Clock::time_point deadline, bool cut = false)
    {
        return read(clipboard_, target, maxBytes, deadline, cut);
    }
    // The same from another selection.
    Result read(xcb_atom_t selection, const QByteArray& target, qint64 maxBytes, Clock::time_point deadline, bool cut)
    {
        const xcb_atom_t wanted = atom(target);
        if (wanted == XCB_NONE)
            return {};
        xcb_delete_property(c_, window_, property_);
        xcb_convert_selection(c_, window_, selection, wanted, property_, XCB_CURRENT_TIME);
        xcb_flush(c_);
        auto notify = waitFor(deadline, [&](const xcb_generic_event_t* e) {
            if ((e->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                return false;
            const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(e);
            return n->requestor == window_ && n->selection == selection;
        });
        if (!notify)
            return {Outcome::timedOut, {}};
        if (reinterpret_cast<const xcb_selection_notify_event_t*>(notify.get())->property == XCB_NONE)
            return {};
        const Value head = probe();
        if (head.type == incr_) {
            // The value is a lower bound of the whole size: a transfer that is too large from the
            // start is not begun.
            const QByteArray bound = take(4);
            const quint32 announced = bound.size() == 4 ? *reinterpret_cast<const quint32*>(bound.constData()) : 0;
            if (!cut && qint64(announced) > maxBytes)
                return abandon(Outcome::tooLarge);
            return readInParts(maxBytes, deadline, cut);
        }
        if (head.bytes > maxBytes && !cut)
            return {Outcome::tooLarge, {}};
        return {Outcome::ok, take(std::min(head.bytes, maxBytes))};
    }

private:
    using Event = std::unique_ptr<xcb_generic_event_t, decltype(&std::free)>;
    struct Value {
        xcb_atom_t type = XCB_NONE;
        qint64 bytes = 0;
    };

    void makeWindow()
    {
        window_ = xcb_generate_id(c_);
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c_, 0, window_, root_, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                          XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c_);
    }

    // Sent in parts: each part is announced by a new value of the property, the end by an empty
    // one. Taking each part (deleting it) asks for the next.
    Result readInParts(qint64 maxBytes, Clock::time_point deadline, bool cut)
    {
        QByteArray whole;
        for (;;) {
            auto part = waitFor(deadline, [&](const xcb_generic_event_t* e) {
                if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                    return false;
                const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
                return p->window == window_ && p->atom == property_ && p->state == XCB_PROPERTY_NEW_VALUE;
            });
            if (!part)
                return abandon(Outcome::timedOut);
            const Value value = probe();
            if (value.bytes == 0) {
                take(0);
                return {Outcome::ok, whole};
            }
            if (whole.size() + value.bytes > maxBytes) {
                if (!cut)
                    return abandon(Outcome::tooLarge);
                whole += take(maxBytes - whole.size());
                abandon(Outcome::ok);
                return {Outcome::ok, whole};
            }
            whole += take(value.bytes);
        }
    }

    // A transfer in parts left half-way: its owner may still write to the old window, so later
    // reads use a new one.
    Result abandon(Outcome why)
    {
        xcb_destroy_window(c_, window_);
        makeWindow();
        return {why, {}};
    }

    // The type and size of the property's value, without its bytes.
    Value probe()
    {
        auto r = xcbReply(xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
        if (!r)
            return {};
        return {r->type, qint64(r->bytes_after)};
    }

    // The first `bytes` of the value; the property is deleted when that is all of it.
    QByteArray take(qint64 bytes)
    {
        auto r = xcbReply(xcb_get_property_reply(
            c_,
            xcb_get_property(c_, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, std::uint32_t((bytes + 3) / 4)),
            nullptr));
        xcb_flush(c_);
        if (!r)
            return {};
        const qint64 length = std::min<qint64>(xcb_get_property_value_length(r.get()), bytes);
        return QByteArray(static_cast<const char*>(xcb_get_property_value(r.get())), length);
    }

    template <class Match> Event waitFor(Clock::time_point deadline, Match match)
    {
        deadline = std::min(deadline, Clock::now() + perAnswer_);
        for (;;) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
                Event event(e, &std::free);
                if (match(e))
                    return event;
                if (other)
                    other(e);
            }
            if (xcb_connection_has_error(c_))
                return Event(nullptr, &std::free);
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return Event(nullptr, &std::free);
            pollfd fds[2] = {{xcb_get_file_descriptor(c_), POLLIN, 0}, {stop_, POLLIN, 0}};
            if (::poll(fds, stop_ >= 0 ? 2 : 1, int(left)) > 0 && stop_ >= 0 && (fds[1].revents & POLLIN))
                return Event(nullptr, &std::free);
        }
    }

    const std::chrono::milliseconds perAnswer_;
    const int stop_;
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t clipboard_ = XCB_NONE;
    xcb_atom_t primary_ = XCB_NONE;
    xcb_atom_t property_ = XCB_NONE;
    xcb_atom_t incr_ = XCB_NONE;
    QHash<QByteArray, xcb_atom_t> atoms_;
    QHash<xcb_atom_t, QString> names_;
};

// The thread that sees every new owner of the selection (reported to the main thread, which
// counts the changes) and reads whole contents for `capture`, one after another.
class QtClipboard::Watcher {
public:
    explicit Watcher(QtClipboard* owner)
        : owner_(owner), stop_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
          wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), reader_(answerTime, stop_)
    {
        if (!reader_.connected() || stop_ < 0 || wake_ < 0)
            return;
        xcb_connection_t* c = reader_.connection();
        auto version = xcbReply(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
        const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
        if (!version || !xfixes || !xfixes->present)
            return;
        xfixesEvent_ = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
        // On the root window: the reader's own window is replaced after an abandoned transfer.
        xcb_xfixes_select_selection_input(c, reader_.root(), reader_.clipboard(),
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        xcb_flush(c);
        reader_.other = [this](const xcb_generic_event_t* e) { seen(e); };
        thread_ = std::thread([this] { run(); });
    }
    ~Watcher()
    {
        if (thread_.joinable()) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto n = ::write(stop_, &one, sizeof one);
            thread_.join();
        }
        for (const int fd : {stop_, wake_})
            if (fd >= 0)
                ::close(fd);
    }
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    bool running() const { return thread_.joinable(); }

    // A whole content within `limits`; with `paste`, only the text of that source, cut to the
    // limit's text bytes.
    struct Request {
        quint64 id = 0;
        ClipboardLimits limits;
        std::optional<Source> paste;
    };

    void request(const Request& r)
    {
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(r);
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(wake_, &one, sizeof one);
    }

private:
    void run()
    {
        xcb_connection_t* c = reader_.connection();
        for (;;) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
                seen(e);
                std::free(e);
            }
            if (xcb_connection_has_error(c))
                return;
            std::optional<Request> next;
            {
                std::lock_guard lock(mutex_);
                if (!requests_.empty()) {
                    next = requests_.front();
                    requests_.pop_front();
                }
            }
            if (next) {
                ClipboardContent content =
                    next->paste ? pasteText(*next->paste, next->limits.textBytes) : capture(next->limits);
                if (stopping())
                    return;
                QMetaObject::invokeMethod(
                    owner_,
                    [o = owner_, id = next->id, content = std::move(content)]() mutable {
                        o->captured(id, std::move(content));
                    },
                    Qt::QueuedConnection);
                continue;
            }
            pollfd fds[3] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {wake_, POLLIN, 0}, {stop_, POLLIN, 0}};
            ::poll(fds, 3, -1);
            if (fds[2].revents & POLLIN)
                return;
            if (fds[1].revents & POLLIN) {
                std::uint64_t n = 0;
                [[maybe_unused]] const auto r = ::read(wake_, &n, sizeof n);
            }
        }
    }

    bool stopping() const
    {
        pollfd fd{stop_, POLLIN, 0};
        return ::poll(&fd, 1, 0) > 0;
    }

    void seen(const xcb_generic_event_t* e)
    {
        if ((e->response_type & 0x7f) != xfixesEvent_)
            return;
        const auto* n = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(e);
        if (n->selection != reader_.clipboard())
            return;
        ++changes_;
        QMetaObject::invokeMethod(
            owner_, [o = owner_, w = n->owner] { o->ownerChanged(w); }, Qt::QueuedConnection);
    }

    ClipboardContent capture(const ClipboardLimits& limits)
    {
        const auto time =
            limits.seconds > 0
                ? std::min(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limits.seconds)),
                           Clock::duration(captureTime))
                : Clock::duration(captureTime);
        const auto deadline = Clock::now() + time;
        if (reader_.owner() == XCB_NONE)
            return {};
        const std::uint64_t before = changes_;
        ClipboardContent c = read(limits, deadline);
        // A new owner came during the read: what was read may mix two contents (the types of
        // one, the text of the next). The newer content is a change of its own.
        reader_.owner();
        if (changes_ != before)
            return {};
        return c;
    }

    // Only the text, cut to `maxBytes`: what a paste inserts. Concealed content is pasted too:
    // the presenter asked for it.
    ClipboardContent pasteText(Source from, qint64 maxBytes)
    {
        using Outcome = Reader::Outcome;
        const auto deadline = Clock::now() + captureTime;
        const xcb_atom_t selection = from == Source::selection ? reader_.primary() : reader_.clipboard();
        ClipboardContent c;
        if (selection == XCB_NONE || reader_.owner(selection) == XCB_NONE)
            return c;
        const Reader::Result targets =
            reader_.read(selection, "TARGETS", maxTargets * qint64(sizeof(xcb_atom_t)), deadline, true);
        if (targets.outcome != Outcome::ok)
            return c;
        c.types = reader_.names(reinterpret_cast<const xcb_atom_t*>(targets.data.constData()),
                                targets.data.size() / qsizetype(sizeof(xcb_atom_t)));
        for (const char* target : textTargets)
            if (c.types.contains(QLatin1String(target))) {
                const Reader::Result r = reader_.read(selection, target, maxBytes, deadline, true);
                if (r.outcome == Outcome::ok)
                    c.text = wholeUtf8(r.data);
                if (r.outcome == Outcome::ok || r.outcome == Outcome::timedOut)
                    return c;
            }
        if (c.types.contains("STRING")) {
            const Reader::Result r = reader_.read(selection, "STRING", maxBytes, deadline, true);
            if (r.outcome == Outcome::ok)
                c.text = QString::fromLatin1(r.data);
        }
        return c;
    }

    ClipboardContent read(const ClipboardLimits& limits, Clock::time_point deadline)
    {
        using Outcome = Reader::Outcome;
        ClipboardContent c;
        const Reader::Result targets = reader_.read("TARGETS", maxTargets * qint64(sizeof(xcb_atom_t)), deadline, true);
        if (targets.outcome != Outcome::ok)
            return c;
        c.types = reader_.names(reinterpret_cast<const xcb_atom_t*>(targets.data.constData()),
                                targets.data.size() / qsizetype(sizeof(xcb_atom_t)));
        const bool plainOffered = c.types.contains("text/plain");
        addPlainText(c.types);
        if (isConcealed(c.types))
            return c;
        auto timedOut = [&](const Reader::Result& r) {
            if (r.outcome == Outcome::timedOut)
                qCInfo(lcClipboard)
                    << "the clipboard's owner did not answer in time; the rest of its content is skipped";
            return r.outcome == Outcome::timedOut;
        };
        if (limits.textBytes > 0 && c.types.contains("text/uri-list")) {
            const Reader::Result r = reader_.read("text/uri-list", limits.textBytes, deadline);
            if (timedOut(r))
                return c;
            c.urls = parseUriList(r.data);
        }
        for (const char* target : textTargets) {
            if (limits.textBytes <= 0 || c.text || c.textTooLong || !c.types.contains(QLatin1String(target)))
                continue;
            const Reader::Result r = reader_.read(target, limits.textBytes, deadline);
            if (timedOut(r))
                return c;
            c.textTooLong = r.outcome == Outcome::tooLarge;
            if (r.outcome == Outcome::ok)
                c.text = QString::fromUtf8(r.data);
        }
        if (limits.textBytes > 0 && !c.text && !c.textTooLong && c.types.contains("STRING")) {
            const Reader::Result r = reader_.read("STRING", limits.textBytes, deadline);
            if (timedOut(r))
                return c;
            c.textTooLong = r.outcome == Outcome::tooLarge;
            if (r.outcome == Outcome::ok)
                c.text = QString::fromLatin1(r.data);
        }
        for (const char* type : imageTypes) {
            if (limits.imageBytes <= 0 || !c.types.contains(QLatin1String(type)))
                continue;
            const Reader::Result r = reader_.read(type, limits.imageBytes, deadline);
            if (timedOut(r))
                return c;
            if (r.outcome == Outcome::tooLarge)
                qCInfo(lcClipboard) << "a clipboard image larger than" << limits.imageBytes << "bytes is not read";
            if (r.outcome != Outcome::ok)
                continue;
            QImage image = QImage::fromData(r.data);
            if (image.isNull())
                continue;
            c.image = image.convertToFormat(QImage::Format_ARGB32);
            if (qstrcmp(type, "image/png") == 0) {
                c.png = r.data;
            } else {
                QBuffer buffer(&c.png);
                buffer.open(QIODevice::WriteOnly);
                if (!c.image.save(&buffer, "PNG"))
                    c.png.clear();
            }
            break;
        }
        if (limits.rawBytes <= 0)
            return c;
        qint64 left = limits.rawBytes;
        for (const QString& type : c.types) {
            if (!isClipboardContentType(type))
                continue;
            // Our name for the classic text targets is read from them.
            QByteArray target = type.toLatin1();
            if (type == QLatin1String("text/plain") && !plainOffered)
                target = c.types.contains("UTF8_STRING") ? "UTF8_STRING" : "STRING";
            const Reader::Result r = reader_.read(target, left, deadline);
            if (timedOut(r))
                return c;
            if (r.outcome == Outcome::tooLarge)
                qCInfo(lcClipboard) << "type" << type << "is larger than the" << left << "bytes left; not read";
            if (r.outcome != Outcome::ok)
                continue;
            left -= r.data.size();
            c.formats.emplace_back(type, r.data);
        }
        return c;
    }

    QtClipboard* const owner_;
    const int stop_;
    const int wake_;
    Reader reader_;
    std::uint8_t xfixesEvent_ = 0;
    std::uint64_t changes_ = 0; // owner changes seen on this thread
    std::mutex mutex_;
    std::deque<Request> requests_;
    std::thread thread_;
};

QtClipboard::QtClipboard(QObject* parent) : QObject(parent)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        reader_ = std::make_unique<Reader>(answerTime);
        watcher_ = std::make_unique<Watcher>(this);
        if (!reader_->connected() || !watcher_->running()) {
            watcher_.reset();
            reader_.reset();
        }
    }
    if (reader_) {
        // Every receiver of these signals would read the new owner's content on the main thread,
        // waiting for it: Qt's text fields ask at each change whether they could paste.
        QGuiApplication::clipboard()->blockSignals(true);
        return;
    }
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard)
            grew();
    });
}

QtClipboard::~QtClipboard()
{
    watcher_.reset();
    if (reader_)
        QGuiApplication::clipboard()->blockSignals(false);
}

void QtClipboard::ownerChanged(quint32 owner)
{
    // Our own writes were counted when they were made.
    if (owner != XCB_NONE && owner == ownWindow_)
        return;
    if (owner == XCB_NONE && clearedByUs_) {
        clearedByUs_ = false;
        return;
    }
    grew();
}

void QtClipboard::setOnChanged(std::function<void()> onChanged)
{
    onChanged_ = std::move(onChanged);
}

void QtClipboard::grew()
{
    ++count_;
    if (onChanged_)
        onChanged_();
}

// Qt claims the selection with the time of the last event it handled. Another client's claim
// made after that time, whose news Qt has not handled yet, stays: the server refuses the older
// claim, and Qt goes on believing it owns. So the server is asked who owns it afterwards.
bool QtClipboard::write(QMimeData* mime)
{
    if (!reader_) {
        QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
        return true; // Qt's signal counts it
    }
    const quint32 before = ownWindow_ == XCB_NONE ? reader_->owner() : XCB_NONE;
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    const quint32 after = reader_->owner();
    // Qt owns the selection by one window for good; the first claim that changed the owner names it.
    if (ownWindow_ == XCB_NONE && after != XCB_NONE && after != before)
        ownWindow_ = after;
    if (after == XCB_NONE || after != ownWindow_) {
        qCWarning(lcClipboard) << "the desktop kept another program's newer clipboard; nothing was written";
        return false;
    }
    grew();
    return true;
}

void QtClipboard::captured(quint64 id, ClipboardContent content)
{
    const auto it = pending_.find(id);
    if (it == pending_.end())
        return;
    const Pending p = *it;
    pending_.erase(it);
    if (p.context)
        p.done(std::move(content));
}

bool QtClipboard::readsThroughQt() const
{
    // Content of our own is at hand in Qt; asking the server for it would wait on ourselves. Qt's
    // own belief is not asked: after a refused claim it holds content that is not the desktop's,
    // and would read another client's on this thread.
    return !reader_ || (ownWindow_ != XCB_NONE && reader_->owner() == ownWindow_);
}

void QtClipboard::capture(QObject* context, const ClipboardLimits& limits, std::function<void(ClipboardContent)> done)
{
    if (readsThroughQt()) {
        // Our own content: at hand, nothing to wait for.
        ClipboardContent c;
        const QMimeData* data = current();
        if (data) {
            c.types = data->formats();
            if (!isConcealed(c.types)) {
                if (limits.textBytes > 0)
                    c.urls = data->hasUrls() ? data->urls() : QList<QUrl>();
                if (limits.textBytes > 0 && data->hasText()) {
                    const QString text = data->text();
                    c.textTooLong = text.toUtf8().size() > limits.textBytes;
                    if (!c.textTooLong)
                        c.text = text;
                }
                if (limits.imageBytes > 0 && data->hasImage())
                    c.image = qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_ARGB32);
                qint64 left = limits.rawBytes;
                for (const QString& type : c.types) {
                    if (left <= 0 || !isClipboardContentType(type))
                        continue;
                    QByteArray bytes = data->data(type);
                    if (bytes.size() > left)
                        continue;
                    left -= bytes.size();
                    c.formats.emplace_back(type, std::move(bytes));
                }
            }
        }
        done(std::move(c));
        return;
    }
    const quint64 id = ++nextCapture_;
    pending_.insert(id, {context, std::move(done)});
    watcher_->request({id, limits, std::nullopt});
}

void QtClipboard::pasteText(QObject* context, Source from, qint64 maxBytes,
                            std::function<void(std::optional<QString>)> done)
{
    const QClipboard::Mode mode = from == Source::selection ? QClipboard::Selection : QClipboard::Clipboard;
    QClipboard* qt = QGuiApplication::clipboard();
    // Qt's own belief is asked only while the server has not named our window yet: after a
    // refused claim it holds content that is not the desktop's.
    const bool ours = mode == QClipboard::Clipboard ? readsThroughQt()
                      : ownWindow_ != XCB_NONE      ? reader_->owner(reader_->primary()) == ownWindow_
                                                    : qt->ownsSelection();
    if (!reader_ || ours) {
        // Our own content (or no X server to wait for): at hand.
        const QMimeData* data = qt->mimeData(mode);
        done(data && data->hasText() ? std::optional(cutText(data->text(), maxBytes)) : std::nullopt);
        return;
    }
    const quint64 id = ++nextCapture_;
    pending_.insert(id, {context, [done = std::move(done)](ClipboardContent c) { done(std::move(c.text)); }});
    watcher_->request({id, {maxBytes, 0}, from});
}

bool QtClipboard::setText(const QString& text)
{
    auto* mime = new QMimeData;
    mime->setText(text);
    return write(mime);
}

bool QtClipboard::setImage(const QImage& image)
{
    auto* mime = new QMimeData;
    mime->setImageData(image);
    return write(mime);
}

bool QtClipboard::setData(const std::vector<std::pair<QString, QByteArray>>& formats)
{
    auto* mime = new QMimeData;
    for (const auto& [type, bytes] : formats)
        mime->setData(type, bytes);
    return write(mime);
}

void QtClipboard::clear()
{
    // Qt would first ask another client's content whether it is empty, waiting for the answer.
    if (readsThroughQt()) {
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
        if (!reader_)
            return;
    } else {
        reader_->disown();
    }
    grew();
    clearedByUs_ = true; // the server reports it as no owner
}

} // namespace brixol
