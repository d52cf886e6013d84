// Helper: owns the CLIPBOARD selection with a text, marked as a password when asked
// ("--secret"), until another client takes it or 30 s pass. It prints "owner" once it owns it.
// With "--primary" (after the text or the kind) it owns the PRIMARY selection instead.
//
// With "--owner=KIND" it is an owner that makes its readers suffer instead, on a bare X
// connection, until killed:
//   silent     answers no request at all
//   trickle    sends its text in parts of one byte every 30 ms
//   endless    sends parts of 64 KiB for ever, after announcing one byte
//   targets    lists 60,000 targets, then gives its text ("many targets") at once
//   huge       a text of 50 MB, in parts
//   storm      copies "copy N" 200 times a second for 10 s, then keeps "copy 2000"
//   image=FILE offers the PNG file's bytes as image/png, in parts of 1 MiB
// It prints "owner" once it owns the selection.

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;

class HostileOwner {
public:
    HostileOwner(std::string kind, const char* selection) : kind_(std::move(kind))
    {
        c_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c_))
            std::exit(3);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        window_ = xcb_generate_id(c_);
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c_, 0, window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        clipboard_ = atom(selection);
        targets_ = atom("TARGETS");
        incr_ = atom("INCR");
        utf8_ = atom("UTF8_STRING");
        png_ = atom("image/png");
        offered_ = {targets_, utf8_};
        if (kind_ == "trickle")
            text_ = std::string(100000, 'x');
        else if (kind_ == "huge")
            text_ = std::string(50 << 20, 'h');
        else if (kind_ == "targets") {
            text_ = "many targets";
            std::vector<xcb_intern_atom_cookie_t> cookies;
            for (int i = 0; i < 60000; ++i) {
                const std::string name = "x-brixol-offer-" + std::to_string(i);
                cookies.push_back(xcb_intern_atom(c_, 0, std::uint16_t(name.size()), name.c_str()));
            }
            for (auto cookie : cookies) {
                auto* r = xcb_intern_atom_reply(c_, cookie, nullptr);
                offered_.push_back(r ? r->atom : XCB_NONE);
                free(r);
            }
        } else if (kind_.rfind("image=", 0) == 0) {
            QFile file(QString::fromStdString(kind_.substr(6)));
            if (!file.open(QIODevice::ReadOnly))
                std::exit(4);
            const QByteArray bytes = file.readAll();
            text_.assign(bytes.constData(), std::size_t(bytes.size()));
            offered_ = {targets_, png_};
            kind_ = "image";
        } else if (kind_ == "storm") {
            text_ = "copy 0";
        } else if (kind_ != "silent" && kind_ != "endless") {
            std::exit(2);
        }
        own();
        std::printf("owner\n");
        std::fflush(stdout);
    }

    void run()
    {
        auto nextCopy = Clock::now() + std::chrono::milliseconds(5);
        int copies = 0;
        for (;;) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
                handle(e);
                free(e);
            }
            if (xcb_connection_has_error(c_))
                return;
            const auto now = Clock::now();
            if (kind_ == "storm" && copies < 2000 && now >= nextCopy) {
                text_ = "copy " + std::to_string(++copies);
                own();
                nextCopy += std::chrono::milliseconds(5);
            }
            for (auto it = transfers_.begin(); it != transfers_.end();)
                it = it->second.waiting && now >= it->second.due ? sendPart(it) : std::next(it);
            pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
            ::poll(&fd, 1, 2);
        }
    }

private:
    struct Transfer {
        xcb_atom_t type = XCB_NONE;
        std::size_t sent = 0;
        bool waiting = false; // the reader took the last part; the next is due at `due`
        Clock::time_point due;
    };

    xcb_atom_t atom(const char* name)
    {
        auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : XCB_NONE;
        free(r);
        return a;
    }

    void own()
    {
        xcb_set_selection_owner(c_, window_, clipboard_, XCB_CURRENT_TIME);
        xcb_flush(c_);
    }

    void notify(const xcb_selection_request_event_t* r, xcb_atom_t property)
    {
        xcb_selection_notify_event_t n{};
        n.response_type = XCB_SELECTION_NOTIFY;
        n.time = r->time;
        n.requestor = r->requestor;
        n.selection = r->selection;
        n.target = r->target;
        n.property = property;
        xcb_send_event(c_, 0, r->requestor, 0, reinterpret_cast<const char*>(&n));
        xcb_flush(c_);
    }

    std::size_t partSize() const
    {
        if (kind_ == "trickle")
            return 1;
        if (kind_ == "image")
            return 1 << 20;
        return 64 << 10;
    }

    void handle(const xcb_generic_event_t* e)
    {
        const int type = e->response_type & 0x7f;
        if (type == XCB_PROPERTY_NOTIFY) {
            const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
            auto it = transfers_.find({p->window, p->atom});
            if (it != transfers_.end() && p->state == XCB_PROPERTY_DELETE) {
                it->second.waiting = true;
                it->second.due =
                    Clock::now() + (kind_ == "trickle" ? std::chrono::milliseconds(30) : std::chrono::milliseconds(0));
            }
            return;
        }
        if (type != XCB_SELECTION_REQUEST || kind_ == "silent")
            return;
        const auto* r = reinterpret_cast<const xcb_selection_request_event_t*>(e);
        if (r->target == targets_) {
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r->requestor, r->property, XCB_ATOM_ATOM, 32,
                                std::uint32_t(offered_.size()), offered_.data());
            notify(r, r->property);
            return;
        }
        const bool wanted = kind_ == "image" ? r->target == png_ : r->target == utf8_;
        if (!wanted) {
            notify(r, XCB_NONE);
            return;
        }
        const bool inParts = kind_ == "trickle" || kind_ == "endless" || kind_ == "huge" || kind_ == "image";
        if (!inParts) {
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r->requestor, r->property, r->target, 8,
                                std::uint32_t(text_.size()), text_.data());
            notify(r, r->property);
            return;
        }
        // Sent in parts: the reader's deletion of each part asks for the next.
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c_, r->requestor, XCB_CW_EVENT_MASK, &mask);
        // The size announced is a lower bound: the endless one claims a single byte.
        const std::uint32_t size = kind_ == "endless" ? 1 : std::uint32_t(text_.size());
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r->requestor, r->property, incr_, 32, 1, &size);
        transfers_[{r->requestor, r->property}] = Transfer{r->target, 0, false, {}};
        notify(r, r->property);
    }

    // Sends the next part of a transfer; the transfer ends after its empty part.
    std::map<std::pair<xcb_window_t, xcb_atom_t>, Transfer>::iterator
    sendPart(std::map<std::pair<xcb_window_t, xcb_atom_t>, Transfer>::iterator it)
    {
        const auto [requestor, property] = it->first;
        Transfer& t = it->second;
        t.waiting = false;
        std::size_t n = partSize();
        std::string endless;
        const char* bytes = nullptr;
        if (kind_ == "endless") {
            endless.assign(n, 'e');
            bytes = endless.data();
        } else {
            n = std::min(n, text_.size() - std::min(t.sent, text_.size()));
            bytes = text_.data() + std::min(t.sent, text_.size());
        }
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, t.type, 8, std::uint32_t(n), bytes);
        xcb_flush(c_);
        t.sent += n;
        return n == 0 ? transfers_.erase(it) : std::next(it);
    }

    std::string kind_;
    xcb_connection_t* c_ = nullptr;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t clipboard_ = XCB_NONE, targets_ = XCB_NONE, incr_ = XCB_NONE, utf8_ = XCB_NONE, png_ = XCB_NONE;
    std::vector<xcb_atom_t> offered_;
    std::string text_;
    std::map<std::pair<xcb_window_t, xcb_atom_t>, Transfer> transfers_;
};

} // namespace

int main(int argc, char** argv)
{
    const bool primary = argc >= 3 && std::strcmp(argv[argc - 1], "--primary") == 0;
    if (argc >= 2 && std::strncmp(argv[1], "--owner=", 8) == 0) {
        HostileOwner owner(argv[1] + 8, primary ? "PRIMARY" : "CLIPBOARD");
        owner.run();
        return 0;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    auto* data = new QMimeData;
    data->setText(args.at(1));
    if (args.contains("--secret"))
        data->setData("x-kde-passwordManagerHint", "secret");
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QClipboard::Mode mode = primary ? QClipboard::Selection : QClipboard::Clipboard;
    clipboard->setMimeData(data, mode);
    std::printf("owner\n");
    std::fflush(stdout);
    QObject::connect(clipboard, &QClipboard::changed, &app, [clipboard, mode](QClipboard::Mode changed) {
        if (changed == mode &&
            !(mode == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard()))
            QGuiApplication::quit();
    });
    QTimer::singleShot(30000, &app, &QGuiApplication::quit);
    return app.exec();
}
