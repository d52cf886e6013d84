#include "platform/linux/QtClipboard.h"

#include "platform/linux/Xcb.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QMimeData>

#include <chrono>
#include <cstring>

#include <poll.h>

namespace brixol {

namespace {

Q_LOGGING_CATEGORY(lcClipboard, "brixol.clipboard")

using Clock = std::chrono::steady_clock;

const QMimeData* current()
{
    return QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
}

} // namespace

// Reads the CLIPBOARD selection on a connection of its own, waiting at most `QtClipboard::
// maxWait` for each answer of the owner: an owner that never answers costs that much once, not
// Qt's five seconds on every read.
class QtClipboard::Reader {
public:
    Reader()
    {
        const XcbConnection x = connectXcb();
        c_ = x.connection;
        if (x.root == XCB_NONE) {
            xcb_disconnect(c_);
            c_ = nullptr;
            return;
        }
        window_ = xcb_generate_id(c_);
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c_, 0, window_, x.root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                          XCB_CW_EVENT_MASK, &mask);
        clipboard_ = atom("CLIPBOARD");
        property_ = atom("BRIXOL_CLIPBOARD");
        incr_ = atom("INCR");
    }
    ~Reader()
    {
        if (c_)
            xcb_disconnect(c_);
    }
    bool connected() const { return c_ != nullptr; }

    xcb_atom_t atom(const QByteArray& name)
    {
        auto r = xcbReply(
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::uint16_t(name.size()), name.constData()), nullptr));
        return r ? r->atom : XCB_NONE;
    }
    QByteArray atomName(xcb_atom_t a)
    {
        auto r = xcbReply(xcb_get_atom_name_reply(c_, xcb_get_atom_name(c_, a), nullptr));
        return r ? QByteArray(xcb_get_atom_name_name(r.get()), xcb_get_atom_name_name_length(r.get())) : QByteArray();
    }

    // The owner's data for `target`; none when it refused or did not answer in time (`timedOut`).
    std::optional<QByteArray> read(const QByteArray& target, bool* timedOut)
    {
        *timedOut = false;
        const xcb_atom_t wanted = atom(target);
        if (wanted == XCB_NONE)
            return std::nullopt;
        xcb_delete_property(c_, window_, property_);
        xcb_convert_selection(c_, window_, clipboard_, wanted, property_, XCB_CURRENT_TIME);
        xcb_flush(c_);
        auto notify = waitFor([&](const xcb_generic_event_t* e) {
            if ((e->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                return false;
            const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(e);
            return n->requestor == window_ && n->selection == clipboard_;
        });
        if (!notify) {
            *timedOut = true;
            return std::nullopt;
        }
        if (reinterpret_cast<const xcb_selection_notify_event_t*>(notify.get())->property == XCB_NONE)
            return std::nullopt;
        xcb_atom_t type = XCB_NONE;
        QByteArray data = take(&type);
        if (type != incr_)
            return data;
        // Sent in parts: each part is announced by a new value of the property, the end by an
        // empty one. Taking each part (deleting it) asks for the next.
        QByteArray whole;
        for (;;) {
            auto part = waitFor([&](const xcb_generic_event_t* e) {
                if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                    return false;
                const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
                return p->window == window_ && p->atom == property_ && p->state == XCB_PROPERTY_NEW_VALUE;
            });
            if (!part) {
                *timedOut = true;
                return std::nullopt;
            }
            const QByteArray chunk = take(&type);
            if (chunk.isEmpty())
                return whole;
            whole += chunk;
        }
    }

private:
    using Event = std::unique_ptr<xcb_generic_event_t, decltype(&std::free)>;

    QByteArray take(xcb_atom_t* type)
    {
        auto r = xcbReply(xcb_get_property_reply(
            c_, xcb_get_property(c_, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, 0x1fffffff), nullptr));
        xcb_flush(c_);
        if (!r) {
            *type = XCB_NONE;
            return {};
        }
        *type = r->type;
        return QByteArray(static_cast<const char*>(xcb_get_property_value(r.get())),
                          xcb_get_property_value_length(r.get()));
    }

    template <class Match> Event waitFor(Match match)
    {
        const auto deadline = Clock::now() + QtClipboard::maxWait;
        for (;;) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
                Event event(e, &std::free);
                if (match(e))
                    return event;
            }
            if (xcb_connection_has_error(c_))
                return Event(nullptr, &std::free);
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return Event(nullptr, &std::free);
            pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
            ::poll(&fd, 1, int(left));
        }
    }

    xcb_connection_t* c_ = nullptr;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t clipboard_ = XCB_NONE;
    xcb_atom_t property_ = XCB_NONE;
    xcb_atom_t incr_ = XCB_NONE;
};

QtClipboard::QtClipboard(QObject* parent) : QObject(parent)
{
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard)
            ++count_;
    });
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        reader_ = std::make_unique<Reader>();
        if (!reader_->connected())
            reader_.reset();
    }
}

QtClipboard::~QtClipboard() = default;

bool QtClipboard::readsThroughQt() const
{
    // Content of our own is at hand in Qt; asking the server for it would wait on ourselves.
    return !reader_ || QGuiApplication::clipboard()->ownsClipboard();
}

std::optional<QByteArray> QtClipboard::fetch(const QByteArray& target) const
{
    // One owner that did not answer in time: the rest of that content is skipped at once.
    if (gaveUpOn_ == count_)
        return std::nullopt;
    bool timedOut = false;
    std::optional<QByteArray> data = reader_->read(target, &timedOut);
    if (timedOut) {
        gaveUpOn_ = count_;
        qCInfo(lcClipboard) << "the clipboard's owner did not answer within" << maxWait.count()
                            << "ms; its content is skipped";
    }
    return data;
}

QStringList QtClipboard::types() const
{
    if (readsThroughQt()) {
        const QMimeData* data = current();
        return data ? data->formats() : QStringList();
    }
    if (typesOf_ == count_)
        return types_;
    QStringList out;
    if (const std::optional<QByteArray> atoms = fetch("TARGETS")) {
        const auto* list = reinterpret_cast<const xcb_atom_t*>(atoms->constData());
        for (qsizetype i = 0; i < atoms->size() / qsizetype(sizeof(xcb_atom_t)); ++i) {
            const QString name = QString::fromLatin1(reader_->atomName(list[i]));
            if (!name.isEmpty() && !out.contains(name))
                out.push_back(name);
        }
        // Qt's own names for the classic text targets.
        if ((out.contains("UTF8_STRING") || out.contains("STRING")) && !out.contains("text/plain"))
            out.push_back("text/plain");
    }
    typesOf_ = count_;
    types_ = out;
    return out;
}

std::optional<QString> QtClipboard::text() const
{
    if (readsThroughQt()) {
        const QMimeData* data = current();
        if (!data || !data->hasText())
            return std::nullopt;
        return data->text();
    }
    const QStringList offered = types();
    for (const char* target : {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain"})
        if (offered.contains(QLatin1String(target)))
            if (const auto bytes = fetch(target))
                return QString::fromUtf8(*bytes);
    if (offered.contains("STRING"))
        if (const auto bytes = fetch("STRING"))
            return QString::fromLatin1(*bytes);
    return std::nullopt;
}

QList<QUrl> QtClipboard::urls() const
{
    if (readsThroughQt()) {
        const QMimeData* data = current();
        return data && data->hasUrls() ? data->urls() : QList<QUrl>();
    }
    QList<QUrl> out;
    if (!types().contains("text/uri-list"))
        return out;
    if (const auto bytes = fetch("text/uri-list"))
        for (const QByteArray& line : bytes->split('\n')) {
            const QByteArray entry = line.trimmed();
            if (!entry.isEmpty() && !entry.startsWith('#'))
                out.push_back(QUrl::fromEncoded(entry));
        }
    return out;
}

QImage QtClipboard::image() const
{
    const bool local = readsThroughQt();
    const QMimeData* data = local ? current() : nullptr;
    if (local && !data)
        return {};
    const QStringList offered = local ? data->formats() : types();
    for (const char* type : {"image/png", "image/tiff", "image/jpeg", "image/bmp"}) {
        if (!offered.contains(QLatin1String(type)))
            continue;
        const std::optional<QByteArray> bytes = local ? std::optional(data->data(QLatin1String(type))) : fetch(type);
        QImage image = bytes ? QImage::fromData(*bytes) : QImage();
        if (!image.isNull())
            return image;
    }
    return {};
}

void QtClipboard::setText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void QtClipboard::setImage(const QImage& image)
{
    QGuiApplication::clipboard()->setImage(image, QClipboard::Clipboard);
}

std::optional<QByteArray> QtClipboard::data(const QString& type) const
{
    const QMimeData* mime = current();
    if (!mime || !mime->hasFormat(type))
        return std::nullopt;
    return mime->data(type);
}

void QtClipboard::setData(const std::vector<std::pair<QString, QByteArray>>& formats)
{
    auto* mime = new QMimeData;
    for (const auto& [type, bytes] : formats)
        mime->setData(type, bytes);
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
}

void QtClipboard::clear()
{
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}

} // namespace brixol
