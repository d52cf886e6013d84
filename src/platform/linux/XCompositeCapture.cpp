#include "platform/linux/XCompositeCapture.h"
#include "platform/linux/Xcb.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QScreen>

#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/render.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <poll.h>
#include <set>
#include <string>
#include <sys/eventfd.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <thread>
#include <unistd.h>

namespace brixol {

Q_LOGGING_CATEGORY(lcCapture, "brixol.zoom")

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto frameInterval = std::chrono::microseconds(1'000'000 / 60);

xcb_render_fixed_t fixed(double v)
{
    return xcb_render_fixed_t(std::lround(v * 65536.0));
}

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    PixelRect intersected(const PixelRect& o) const
    {
        const int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
        const int x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
        return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    bool covers(const PixelRect& o) const { return o.x >= x && o.y >= y && o.x + o.w <= x + w && o.y + o.h <= y + h; }
};

// A screen in X root pixels, from the screen's name; empty when no such screen is connected.
PixelRect rootPixels(const ScreenInfo& screen)
{
    for (const QScreen* s : QGuiApplication::screens()) {
        if (s->name() != screen.name)
            continue;
        const QRect g = s->geometry();
        const double dpr = s->devicePixelRatio();
        return {int(std::lround(g.x() * dpr)), int(std::lround(g.y() * dpr)), int(g.width() * dpr),
                int(g.height() * dpr)};
    }
    return {};
}

// Memory the server writes frames into. An image made over it keeps it busy until released.
struct Segment {
    ~Segment()
    {
        if (addr)
            shmdt(addr);
    }
    void* addr = nullptr;
    std::size_t size = 0;
    xcb_shm_seg_t seg = 0;
    std::atomic<bool> busy{false};
};

void releaseSegment(void* info)
{
    auto* holder = static_cast<std::shared_ptr<Segment>*>(info);
    (*holder)->busy = false;
    delete holder;
}

} // namespace

// What a stream shares between the main thread and the capture thread.
struct StreamState {
    std::uint64_t id = 0;
    PixelRect screen;

    std::mutex mutex;
    Rect contents{0, 0, 1, 1};
    bool contentsChanged = true;
    std::uint32_t presentWindow = 0;
    bool stopped = false;
    std::shared_ptr<const ScreenFrame> pending; // the newest frame not yet taken by the main thread
    bool posted = false;

    // Main thread only.
    QPointer<QObject> owner;
    ScreenCapture::StreamHandlers handlers;

    // Capture thread only.
    std::uint64_t sceneShown = 0;
    Clock::time_point due{};
};

class XCompositeCapture::Worker {
public:
    explicit Worker(std::function<std::vector<std::uint32_t>()> ownWindows) : ownWindows_(std::move(ownWindows))
    {
        wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        bridge_ = new QObject; // lives on the main thread, where the callbacks are posted
    }

    ~Worker()
    {
        {
            const std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wakeUp();
        if (thread_.joinable())
            thread_.join();
        delete bridge_;
        if (wake_ >= 0)
            ::close(wake_);
    }

    // Runs `job` on the capture thread.
    void run(std::function<void()> job)
    {
        {
            const std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
            if (!thread_.joinable())
                thread_ = std::thread([this] { loop(); });
        }
        wakeUp();
    }

    // Runs `job` on the main thread (dropped if this worker goes first).
    void post(std::function<void()> job) { QMetaObject::invokeMethod(bridge_, std::move(job), Qt::QueuedConnection); }

    void wakeUp()
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(wake_, &one, sizeof one);
    }

    // Capture thread.
    std::optional<CaptureError> ready();
    void addStream(std::shared_ptr<StreamState> state) { streams_.push_back(std::move(state)); }
    QImage grabRegion(const PixelRect& r);

    std::atomic<std::uint64_t> nextStream{1};

private:
    struct Window {
        xcb_window_t id = 0;
        PixelRect rect;
        bool alpha = false;
        xcb_pixmap_t pixmap = 0;
        xcb_render_picture_t picture = 0;
        xcb_damage_damage_t damage = 0;
    };

    void loop();
    void disconnect();
    void handleEvents();
    void freeWindows();
    void releaseIdle();
    void refreshWindows();
    void refreshBackground();
    std::set<xcb_window_t> ownTopLevels(const std::vector<std::uint32_t>& own);
    void compose(xcb_render_picture_t target, const PixelRect& area);
    void prepareScene();
    void render(const std::shared_ptr<StreamState>& state);
    QImage readPixels(xcb_pixmap_t pixmap, int w, int h);
    std::shared_ptr<Segment> freeSegment(std::size_t size);
    void deliver(const std::shared_ptr<StreamState>& s, std::shared_ptr<const ScreenFrame> frame);
    void endStreams(const CaptureError& error);
    xcb_render_pictformat_t formatFor(xcb_visualid_t visual, bool* alpha) const;
    xcb_atom_t atom(const char* name);

    std::function<std::vector<std::uint32_t>()> ownWindows_;
    int wake_ = -1;
    QObject* bridge_ = nullptr;

    std::mutex mutex_;
    std::deque<std::function<void()>> jobs_;
    bool quit_ = false;
    std::thread thread_;

    // Capture thread only from here on.
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
    int screenNumber_ = 0;
    PixelRect rootRect_;
    std::uint8_t damageEvent_ = 0;
    bool hasDamage_ = false;
    bool hasShm_ = false;
    xcb_atom_t rootPixmapAtom_ = 0;
    xcb_atom_t compositorAtom_ = 0;
    xcb_render_pictformat_t rgbFormat_ = 0;
    std::map<xcb_visualid_t, std::pair<xcb_render_pictformat_t, bool>> visualFormats_;

    std::vector<std::shared_ptr<StreamState>> streams_;
    std::vector<Window> windows_;
    std::vector<std::uint32_t> lastOwn_;
    bool windowsDirty_ = true;
    bool backgroundDirty_ = true;
    std::uint64_t scene_ = 1; // counts every change of what the screen shows
    xcb_render_picture_t background_ = 0;

    PixelRect outSize_;
    xcb_pixmap_t outPixmap_ = 0;
    xcb_render_picture_t outPicture_ = 0;
    std::uint32_t presentedWindow_ = 0; // the window `presentPicture_` draws into
    xcb_render_picture_t presentPicture_ = 0;
    PixelRect stageSize_;
    xcb_pixmap_t stagePixmap_ = 0;
    xcb_render_picture_t stagePicture_ = 0;
    std::vector<std::shared_ptr<Segment>> segments_;
};

xcb_atom_t XCompositeCapture::Worker::atom(const char* name)
{
    auto r =
        xcbReply(xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : 0;
}

std::optional<CaptureError> XCompositeCapture::Worker::ready()
{
    if (c_ && xcb_connection_has_error(c_))
        disconnect();
    if (!c_) {
        c_ = xcb_connect(nullptr, &screenNumber_);
        if (xcb_connection_has_error(c_)) {
            disconnect();
            return CaptureError{CaptureError::Kind::noConnection, {}};
        }
        auto it = xcb_setup_roots_iterator(xcb_get_setup(c_));
        for (int i = 0; i < screenNumber_ && it.rem; ++i)
            xcb_screen_next(&it);
        if (!it.rem) {
            disconnect();
            return CaptureError{CaptureError::Kind::noConnection, "no such X screen"};
        }
        root_ = it.data->root;
        rootRect_ = {0, 0, it.data->width_in_pixels, it.data->height_in_pixels};

        xcb_prefetch_extension_data(c_, &xcb_composite_id);
        xcb_prefetch_extension_data(c_, &xcb_render_id);
        xcb_prefetch_extension_data(c_, &xcb_damage_id);
        xcb_prefetch_extension_data(c_, &xcb_shm_id);
        const auto* composite = xcb_get_extension_data(c_, &xcb_composite_id);
        const auto* render = xcb_get_extension_data(c_, &xcb_render_id);
        if (!composite || !composite->present) {
            disconnect();
            return CaptureError{CaptureError::Kind::noComposite, {}};
        }
        if (!render || !render->present) {
            disconnect();
            return CaptureError{CaptureError::Kind::noRender, {}};
        }
        auto cv = xcbReply(xcb_composite_query_version_reply(c_, xcb_composite_query_version(c_, 0, 4), nullptr));
        auto rv = xcbReply(xcb_render_query_version_reply(c_, xcb_render_query_version(c_, 0, 11), nullptr));
        if (!cv || (cv->major_version == 0 && cv->minor_version < 2)) {
            disconnect();
            return CaptureError{CaptureError::Kind::noComposite, "version 0.2 or later is needed"};
        }
        // Pad repeat, which keeps the scaled edges clean, came with 0.10.
        if (!rv || (rv->major_version == 0 && rv->minor_version < 10)) {
            disconnect();
            return CaptureError{CaptureError::Kind::noRender, "version 0.10 or later is needed"};
        }
        if (const auto* damage = xcb_get_extension_data(c_, &xcb_damage_id); damage && damage->present) {
            auto dv = xcbReply(xcb_damage_query_version_reply(c_, xcb_damage_query_version(c_, 1, 1), nullptr));
            hasDamage_ = dv != nullptr;
            damageEvent_ = damage->first_event;
        }
        if (const auto* shm = xcb_get_extension_data(c_, &xcb_shm_id); shm && shm->present)
            hasShm_ = xcbReply(xcb_shm_query_version_reply(c_, xcb_shm_query_version(c_), nullptr)) != nullptr;

        auto formats = xcbReply(xcb_render_query_pict_formats_reply(c_, xcb_render_query_pict_formats(c_), nullptr));
        if (!formats) {
            disconnect();
            return CaptureError{CaptureError::Kind::noRender, "no picture formats"};
        }
        std::map<xcb_render_pictformat_t, bool> alphaOf;
        for (auto f = xcb_render_query_pict_formats_formats_iterator(formats.get()); f.rem;
             xcb_render_pictforminfo_next(&f)) {
            alphaOf[f.data->id] = f.data->direct.alpha_mask != 0;
            if (f.data->type == XCB_RENDER_PICT_TYPE_DIRECT && f.data->depth == 24 && f.data->direct.red_shift == 16 &&
                f.data->direct.green_shift == 8 && f.data->direct.blue_shift == 0)
                rgbFormat_ = f.data->id;
        }
        for (auto s = xcb_render_query_pict_formats_screens_iterator(formats.get()); s.rem;
             xcb_render_pictscreen_next(&s))
            for (auto d = xcb_render_pictscreen_depths_iterator(s.data); d.rem; xcb_render_pictdepth_next(&d))
                for (auto v = xcb_render_pictdepth_visuals_iterator(d.data); v.rem; xcb_render_pictvisual_next(&v))
                    visualFormats_[v.data->visual] = {v.data->format, alphaOf[v.data->format]};
        if (!rgbFormat_) {
            disconnect();
            return CaptureError{CaptureError::Kind::noRender, "no 24-bit RGB picture format"};
        }

        rootPixmapAtom_ = atom("_XROOTPMAP_ID");
        compositorAtom_ = atom(("_NET_WM_CM_S" + std::to_string(screenNumber_)).c_str());
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
        windowsDirty_ = backgroundDirty_ = true;
        qCDebug(lcCapture) << "capture connection ready; damage:" << hasDamage_ << "shared memory:" << hasShm_;
    }

    // Without a compositing manager the windows are not redirected and have no pictures.
    auto owner = xcbReply(xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, compositorAtom_), nullptr));
    if (!owner || owner->owner == XCB_NONE)
        return CaptureError{CaptureError::Kind::noCompositor, {}};
    return std::nullopt;
}

void XCompositeCapture::Worker::disconnect()
{
    if (!c_)
        return;
    // The server frees every resource of the connection with it.
    xcb_disconnect(c_);
    c_ = nullptr;
    windows_.clear();
    background_ = outPixmap_ = outPicture_ = stagePixmap_ = stagePicture_ = presentPicture_ = 0;
    presentedWindow_ = 0;
    outSize_ = stageSize_ = {};
    segments_.clear(); // images still shown keep their memory until released
    visualFormats_.clear();
    rgbFormat_ = 0;
    windowsDirty_ = backgroundDirty_ = true;
}

void XCompositeCapture::Worker::loop()
{
    for (;;) {
        std::deque<std::function<void()>> jobs;
        {
            const std::lock_guard lock(mutex_);
            if (quit_)
                break;
            jobs.swap(jobs_);
        }
        for (auto& job : jobs)
            job();

        std::erase_if(streams_, [](const std::shared_ptr<StreamState>& s) {
            const std::lock_guard lock(s->mutex);
            return s->stopped;
        });
        if (c_ && xcb_connection_has_error(c_))
            endStreams({CaptureError::Kind::noConnection, "the connection to the X server broke"});
        if (c_)
            handleEvents();
        if (c_ && streams_.empty() && (!windows_.empty() || outPicture_))
            releaseIdle();

        int timeout = -1;
        const auto now = Clock::now();
        for (const auto& s : streams_) {
            bool wanted;
            {
                const std::lock_guard lock(s->mutex);
                wanted = s->contentsChanged || s->sceneShown != scene_;
            }
            if (!hasDamage_)
                wanted = true;
            if (!wanted)
                continue;
            if (now >= s->due) {
                render(s);
                s->due = std::max(s->due + frameInterval, now);
            }
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(s->due - Clock::now()).count();
            timeout = timeout < 0 ? int(std::max<long>(0, wait)) : std::min(timeout, int(std::max<long>(0, wait)));
        }

        pollfd fds[2] = {{wake_, POLLIN, 0}, {c_ ? xcb_get_file_descriptor(c_) : -1, POLLIN, 0}};
        ::poll(fds, c_ ? 2 : 1, timeout);
        std::uint64_t count;
        [[maybe_unused]] auto n = ::read(wake_, &count, sizeof count);
    }
    disconnect();
}

void XCompositeCapture::Worker::handleEvents()
{
    while (xcb_generic_event_t* raw = xcb_poll_for_event(c_)) {
        const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(raw, &std::free);
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == 0)
            continue; // errors of requests on windows that went away meanwhile
        if (hasDamage_ && type == damageEvent_ + XCB_DAMAGE_NOTIFY) {
            const auto* d = reinterpret_cast<xcb_damage_notify_event_t*>(event.get());
            xcb_damage_subtract(c_, d->damage, XCB_NONE, XCB_NONE);
            ++scene_;
            continue;
        }
        switch (type) {
        case XCB_CREATE_NOTIFY:
        case XCB_DESTROY_NOTIFY:
        case XCB_MAP_NOTIFY:
        case XCB_UNMAP_NOTIFY:
        case XCB_CONFIGURE_NOTIFY:
        case XCB_REPARENT_NOTIFY:
        case XCB_CIRCULATE_NOTIFY:
        case XCB_GRAVITY_NOTIFY:
            windowsDirty_ = true;
            ++scene_;
            break;
        case XCB_PROPERTY_NOTIFY:
            if (reinterpret_cast<xcb_property_notify_event_t*>(event.get())->atom == rootPixmapAtom_) {
                backgroundDirty_ = true;
                ++scene_;
            }
            break;
        default: break;
        }
    }
    xcb_flush(c_);
}

void XCompositeCapture::Worker::freeWindows()
{
    for (const Window& w : windows_) {
        if (w.damage)
            xcb_damage_destroy(c_, w.damage);
        xcb_render_free_picture(c_, w.picture);
        xcb_free_pixmap(c_, w.pixmap);
    }
    windows_.clear();
    windowsDirty_ = true;
    xcb_flush(c_);
}

void XCompositeCapture::Worker::releaseIdle()
{
    // Nothing is watched: no damage reports to wake us, and no frame-sized buffers kept.
    freeWindows();
    if (outPicture_) {
        xcb_render_free_picture(c_, outPicture_);
        xcb_free_pixmap(c_, outPixmap_);
    }
    if (stagePicture_) {
        xcb_render_free_picture(c_, stagePicture_);
        xcb_free_pixmap(c_, stagePixmap_);
    }
    if (presentPicture_)
        xcb_render_free_picture(c_, presentPicture_);
    outPixmap_ = outPicture_ = stagePixmap_ = stagePicture_ = presentPicture_ = 0;
    presentedWindow_ = 0;
    outSize_ = stageSize_ = {};
    for (const auto& seg : segments_)
        xcb_shm_detach(c_, seg->seg); // the memory itself stays until the last image lets go
    segments_.clear();
    xcb_flush(c_);
}

std::set<xcb_window_t> XCompositeCapture::Worker::ownTopLevels(const std::vector<std::uint32_t>& own)
{
    // A managed window of ours sits inside the window manager's frame: leave out the whole frame.
    std::set<xcb_window_t> out;
    for (xcb_window_t w : own) {
        for (int depth = 0; w && depth < 8; ++depth) {
            auto tree = xcbReply(xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr));
            if (!tree)
                break;
            if (tree->parent == root_) {
                out.insert(w);
                break;
            }
            w = tree->parent;
        }
    }
    return out;
}

xcb_render_pictformat_t XCompositeCapture::Worker::formatFor(xcb_visualid_t visual, bool* alpha) const
{
    const auto it = visualFormats_.find(visual);
    if (it == visualFormats_.end())
        return 0;
    *alpha = it->second.second;
    return it->second.first;
}

void XCompositeCapture::Worker::refreshWindows()
{
    freeWindows();
    windowsDirty_ = false;
    const std::set<xcb_window_t> own = ownTopLevels(lastOwn_);

    auto tree = xcbReply(xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr));
    if (!tree)
        return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    std::vector<xcb_get_window_attributes_cookie_t> attrCookies(static_cast<std::size_t>(count));
    std::vector<xcb_get_geometry_cookie_t> geomCookies(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        attrCookies[std::size_t(i)] = xcb_get_window_attributes(c_, children[i]);
        geomCookies[std::size_t(i)] = xcb_get_geometry(c_, children[i]);
    }
    for (int i = 0; i < count; ++i) { // bottom to top
        auto attrs = xcbReply(xcb_get_window_attributes_reply(c_, attrCookies[std::size_t(i)], nullptr));
        auto geom = xcbReply(xcb_get_geometry_reply(c_, geomCookies[std::size_t(i)], nullptr));
        const xcb_window_t id = children[i];
        if (!attrs || !geom || attrs->map_state != XCB_MAP_STATE_VIEWABLE ||
            attrs->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT || own.count(id))
            continue;
        Window w;
        w.id = id;
        const int border = geom->border_width;
        w.rect = {geom->x, geom->y, geom->width + 2 * border, geom->height + 2 * border};
        if (w.rect.intersected(rootRect_).empty())
            continue;
        const xcb_render_pictformat_t format = formatFor(attrs->visual, &w.alpha);
        if (!format)
            continue;
        w.pixmap = xcb_generate_id(c_);
        xcb_composite_name_window_pixmap(c_, id, w.pixmap);
        w.picture = xcb_generate_id(c_);
        const std::uint32_t values[] = {XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS};
        xcb_render_create_picture(c_, w.picture, w.pixmap, format, XCB_RENDER_CP_SUBWINDOW_MODE, values);
        if (hasDamage_) {
            w.damage = xcb_generate_id(c_);
            xcb_damage_create(c_, w.damage, id, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        }
        windows_.push_back(w);
    }
    xcb_flush(c_);
}

void XCompositeCapture::Worker::refreshBackground()
{
    backgroundDirty_ = false;
    if (background_)
        xcb_render_free_picture(c_, background_);
    background_ = 0;
    if (!rootPixmapAtom_)
        return;
    auto prop = xcbReply(
        xcb_get_property_reply(c_, xcb_get_property(c_, 0, root_, rootPixmapAtom_, XCB_ATOM_PIXMAP, 0, 1), nullptr));
    if (!prop || xcb_get_property_value_length(prop.get()) != 4)
        return;
    const xcb_pixmap_t pixmap = *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(prop.get()));
    auto geom = xcbReply(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, pixmap), nullptr));
    if (!geom || geom->depth != 24)
        return;
    background_ = xcb_generate_id(c_);
    const std::uint32_t values[] = {XCB_RENDER_REPEAT_NORMAL};
    xcb_render_create_picture(c_, background_, pixmap, rgbFormat_, XCB_RENDER_CP_REPEAT, values);
}

void XCompositeCapture::Worker::compose(xcb_render_picture_t target, const PixelRect& area)
{
    // Nothing below the topmost opaque window that covers the whole area can show.
    std::size_t first = 0;
    for (std::size_t i = windows_.size(); i-- > 0;)
        if (!windows_[i].alpha && windows_[i].rect.covers(area)) {
            first = i;
            break;
        }
    const bool covered = first > 0 || (!windows_.empty() && !windows_[0].alpha && windows_[0].rect.covers(area));
    if (!covered) {
        if (background_) {
            xcb_render_composite(c_, XCB_RENDER_PICT_OP_SRC, background_, XCB_NONE, target, std::int16_t(area.x),
                                 std::int16_t(area.y), 0, 0, 0, 0, std::uint16_t(area.w), std::uint16_t(area.h));
        } else {
            const xcb_render_color_t black{0, 0, 0, 0xffff};
            const xcb_rectangle_t all{0, 0, std::uint16_t(area.w), std::uint16_t(area.h)};
            xcb_render_fill_rectangles(c_, XCB_RENDER_PICT_OP_SRC, target, black, 1, &all);
        }
    }
    for (std::size_t i = first; i < windows_.size(); ++i) {
        const Window& w = windows_[i];
        const PixelRect part = w.rect.intersected(area);
        if (part.empty())
            continue;
        xcb_render_composite(c_, w.alpha ? XCB_RENDER_PICT_OP_OVER : XCB_RENDER_PICT_OP_SRC, w.picture, XCB_NONE,
                             target, std::int16_t(part.x - w.rect.x), std::int16_t(part.y - w.rect.y), 0, 0,
                             std::int16_t(part.x - area.x), std::int16_t(part.y - area.y), std::uint16_t(part.w),
                             std::uint16_t(part.h));
    }
}

std::shared_ptr<Segment> XCompositeCapture::Worker::freeSegment(std::size_t size)
{
    std::erase_if(segments_, [&](const std::shared_ptr<Segment>& s) {
        if (s->size == size || s->busy)
            return false;
        xcb_shm_detach(c_, s->seg);
        return true;
    });
    for (const auto& s : segments_)
        if (s->size == size && !s->busy)
            return s;
    // One shown, one waiting for the main thread and one being written is the steady state.
    if (segments_.size() >= 4)
        return nullptr;
    auto s = std::make_shared<Segment>();
    const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (id < 0)
        return nullptr;
    s->addr = shmat(id, nullptr, 0);
    if (s->addr == reinterpret_cast<void*>(-1)) {
        s->addr = nullptr;
        shmctl(id, IPC_RMID, nullptr);
        return nullptr;
    }
    s->size = size;
    s->seg = xcb_generate_id(c_);
    auto error = xcbReply(xcb_request_check(c_, xcb_shm_attach_checked(c_, s->seg, std::uint32_t(id), 0)));
    // Marked for removal at once: the memory goes when both sides have let go, even after a crash.
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
        qCInfo(lcCapture) << "the X server cannot share memory with us; frames are copied instead";
        hasShm_ = false;
        return nullptr;
    }
    segments_.push_back(s);
    return s;
}

void XCompositeCapture::Worker::prepareScene()
{
    const std::vector<std::uint32_t> own = ownWindows_();
    if (own != lastOwn_) {
        lastOwn_ = own;
        windowsDirty_ = true;
    }
    if (windowsDirty_)
        refreshWindows();
    if (backgroundDirty_)
        refreshBackground();
}

void XCompositeCapture::Worker::render(const std::shared_ptr<StreamState>& state)
{
    StreamState& s = *state;
    Rect contents;
    std::uint32_t presentWindow = 0;
    {
        const std::lock_guard lock(s.mutex);
        contents = s.contents;
        presentWindow = s.presentWindow;
        s.contentsChanged = false;
    }
    prepareScene();
    s.sceneShown = scene_;

    const PixelRect screen = s.screen;
    if (outSize_.w != screen.w || outSize_.h != screen.h) {
        if (outPicture_) {
            xcb_render_free_picture(c_, outPicture_);
            xcb_free_pixmap(c_, outPixmap_);
        }
        outPixmap_ = xcb_generate_id(c_);
        xcb_create_pixmap(c_, 24, outPixmap_, root_, std::uint16_t(screen.w), std::uint16_t(screen.h));
        outPicture_ = xcb_generate_id(c_);
        xcb_render_create_picture(c_, outPicture_, outPixmap_, rgbFormat_, 0, nullptr);
        outSize_ = screen;
    }

    // Shown where it is made: the picture never crosses to the program, and is drawn straight
    // into the window rather than copied there.
    if (presentWindow && presentedWindow_ != presentWindow) {
        if (presentPicture_)
            xcb_render_free_picture(c_, presentPicture_);
        presentPicture_ = xcb_generate_id(c_);
        auto attributes =
            xcbReply(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, presentWindow), nullptr));
        bool alpha = false;
        const xcb_render_pictformat_t format = attributes ? formatFor(attributes->visual, &alpha) : rgbFormat_;
        xcb_render_create_picture(c_, presentPicture_, presentWindow, format ? format : rgbFormat_, 0, nullptr);
        presentedWindow_ = presentWindow;
    }
    const xcb_render_picture_t out = presentWindow ? presentPicture_ : outPicture_;

    const bool whole = contents.x <= 0 && contents.y <= 0 && contents.width >= 1 && contents.height >= 1;
    if (whole) {
        contents = {0, 0, 1, 1};
        compose(out, screen);
    } else {
        // The crop in root pixels (rows top to bottom), and a stage just big enough to hold it
        // with a pixel to spare on each side for the filter, kept inside the screen.
        const double cx = screen.x + contents.x * screen.w;
        const double cy = screen.y + (1 - contents.y - contents.height) * screen.h;
        const double cw = contents.width * screen.w;
        const double ch = contents.height * screen.h;
        const int sw = std::min(screen.w, int(std::ceil(cw)) + 2);
        const int sh = std::min(screen.h, int(std::ceil(ch)) + 2);
        const int sx = std::clamp(int(std::floor(cx)) - 1, screen.x, screen.x + screen.w - sw);
        const int sy = std::clamp(int(std::floor(cy)) - 1, screen.y, screen.y + screen.h - sh);
        if (stageSize_.w != sw || stageSize_.h != sh) {
            if (stagePicture_) {
                xcb_render_free_picture(c_, stagePicture_);
                xcb_free_pixmap(c_, stagePixmap_);
            }
            stagePixmap_ = xcb_generate_id(c_);
            xcb_create_pixmap(c_, 24, stagePixmap_, root_, std::uint16_t(sw), std::uint16_t(sh));
            stagePicture_ = xcb_generate_id(c_);
            const std::uint32_t values[] = {XCB_RENDER_REPEAT_PAD};
            xcb_render_create_picture(c_, stagePicture_, stagePixmap_, rgbFormat_, XCB_RENDER_CP_REPEAT, values);
            static const char bilinear[] = "bilinear";
            xcb_render_set_picture_filter(c_, stagePicture_, sizeof bilinear - 1, bilinear, 0, nullptr);
            stageSize_ = {0, 0, sw, sh};
        }
        compose(stagePicture_, {sx, sy, sw, sh});
        // Maps each output pixel's centre to the point of the stage it shows.
        const xcb_render_transform_t t{
            fixed(cw / screen.w), 0, fixed(cx - sx), 0, fixed(ch / screen.h), fixed(cy - sy), 0, 0, fixed(1)};
        xcb_render_set_picture_transform(c_, stagePicture_, t);
        xcb_render_composite(c_, XCB_RENDER_PICT_OP_SRC, stagePicture_, XCB_NONE, out, 0, 0, 0, 0, 0, 0,
                             std::uint16_t(screen.w), std::uint16_t(screen.h));
    }

    auto frame = std::make_shared<ScreenFrame>();
    frame->stream = s.id;
    frame->contents = contents;
    if (presentWindow) {
        frame->presented = true;
        xcb_flush(c_);
        deliver(state, std::move(frame));
        return;
    }
    const std::size_t bytes = std::size_t(screen.w) * std::size_t(screen.h) * 4;
    if (std::shared_ptr<Segment> seg = hasShm_ ? freeSegment(bytes) : nullptr) {
        auto r = xcbReply(xcb_shm_get_image_reply(c_,
                                                  xcb_shm_get_image(c_, outPixmap_, 0, 0, std::uint16_t(screen.w),
                                                                    std::uint16_t(screen.h), ~0u,
                                                                    XCB_IMAGE_FORMAT_Z_PIXMAP, seg->seg, 0),
                                                  nullptr));
        if (!r)
            return;
        seg->busy = true;
        frame->image = QImage(static_cast<uchar*>(seg->addr), screen.w, screen.h, screen.w * 4, QImage::Format_RGB32,
                              releaseSegment, new std::shared_ptr<Segment>(seg));
    } else {
        frame->image = readPixels(outPixmap_, screen.w, screen.h);
        if (frame->image.isNull())
            return;
    }
    deliver(state, std::move(frame));
}

QImage XCompositeCapture::Worker::readPixels(xcb_pixmap_t pixmap, int w, int h)
{
    // Depth 24 in 32-bit units: blue, green, red and padding, as Qt's RGB32 on this byte order.
    auto image = xcbReply(xcb_get_image_reply(
        c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, 0, 0, std::uint16_t(w), std::uint16_t(h), ~0u),
        nullptr));
    if (!image || xcb_get_image_data_length(image.get()) < w * h * 4)
        return {};
    QImage out(w, h, QImage::Format_RGB32);
    const std::uint8_t* data = xcb_get_image_data(image.get());
    for (int y = 0; y < h; ++y)
        std::memcpy(out.scanLine(y), data + std::size_t(y) * std::size_t(w) * 4, std::size_t(w) * 4);
    return out;
}

QImage XCompositeCapture::Worker::grabRegion(const PixelRect& r)
{
    handleEvents();
    prepareScene();
    const xcb_pixmap_t pixmap = xcb_generate_id(c_);
    xcb_create_pixmap(c_, 24, pixmap, root_, std::uint16_t(r.w), std::uint16_t(r.h));
    const xcb_render_picture_t picture = xcb_generate_id(c_);
    xcb_render_create_picture(c_, picture, pixmap, rgbFormat_, 0, nullptr);
    compose(picture, r);
    QImage image = readPixels(pixmap, r.w, r.h);
    xcb_render_free_picture(c_, picture);
    xcb_free_pixmap(c_, pixmap);
    xcb_flush(c_);
    return image;
}

void XCompositeCapture::Worker::deliver(const std::shared_ptr<StreamState>& s, std::shared_ptr<const ScreenFrame> frame)
{
    {
        const std::lock_guard lock(s->mutex);
        if (s->stopped)
            return;
        s->pending = std::move(frame); // an older frame still waiting is dropped
        if (s->posted)
            return;
        s->posted = true;
    }
    post([s] {
        std::shared_ptr<const ScreenFrame> newest;
        {
            const std::lock_guard lock(s->mutex);
            s->posted = false;
            if (s->stopped)
                return;
            newest = std::move(s->pending);
        }
        if (newest && s->owner && s->handlers.frame)
            s->handlers.frame(std::move(newest));
    });
}

void XCompositeCapture::Worker::endStreams(const CaptureError& error)
{
    qCWarning(lcCapture) << "screen capture ended:" << error.describe();
    for (const auto& s : streams_) {
        post([s, error] {
            {
                const std::lock_guard lock(s->mutex);
                if (s->stopped)
                    return;
                s->stopped = true;
                s->pending.reset();
            }
            if (s->owner && s->handlers.stopped)
                s->handlers.stopped(s->id, error);
        });
    }
    streams_.clear();
    disconnect();
}

namespace {

class XStream final : public ScreenStream {
public:
    XStream(std::shared_ptr<StreamState> state, XCompositeCapture::Worker& worker)
        : state_(std::move(state)), worker_(worker)
    {}
    ~XStream() override { stop(); }

    std::uint64_t id() const override { return state_->id; }

    void presentInto(std::uint32_t window) override
    {
        {
            const std::lock_guard lock(state_->mutex);
            if (state_->presentWindow == window)
                return;
            state_->presentWindow = window;
            state_->contentsChanged = true;
        }
        worker_.wakeUp();
    }

    void setContents(const Rect& r) override
    {
        {
            const std::lock_guard lock(state_->mutex);
            if (state_->contents == r)
                return;
            state_->contents = r;
            state_->contentsChanged = true;
        }
        worker_.wakeUp();
    }

    void stop() override
    {
        {
            const std::lock_guard lock(state_->mutex);
            if (state_->stopped)
                return;
            state_->stopped = true;
            state_->pending.reset();
        }
        worker_.wakeUp();
    }

private:
    std::shared_ptr<StreamState> state_;
    XCompositeCapture::Worker& worker_;
};

} // namespace

XCompositeCapture::XCompositeCapture(std::function<std::vector<std::uint32_t>()> ownWindows)
    : worker_(std::make_unique<Worker>(std::move(ownWindows)))
{}

XCompositeCapture::~XCompositeCapture() = default;

void XCompositeCapture::startStream(const ScreenInfo& screen, QObject* owner, StreamHandlers handlers, Started started)
{
    auto state = std::make_shared<StreamState>();
    state->id = worker_->nextStream++;
    state->screen = rootPixels(screen);
    state->owner = owner;
    state->handlers = std::move(handlers);
    Worker& worker = *worker_;
    worker.run([&worker, state, started = std::move(started)] {
        std::optional<CaptureError> error = worker.ready();
        if (!error && state->screen.empty())
            error = CaptureError{CaptureError::Kind::displayGone, {}};
        if (!error)
            worker.addStream(state);
        worker.post([&worker, state, started, error] {
            if (!state->owner) {
                // Nobody is left to take it.
                const std::lock_guard lock(state->mutex);
                state->stopped = true;
                worker.wakeUp();
                return;
            }
            if (error)
                started(nullptr, error);
            else
                started(std::make_unique<XStream>(state, worker), std::nullopt);
        });
    });
}

void XCompositeCapture::grab(const ScreenInfo& screen, const Rect& rect, QObject* owner, Grabbed done)
{
    const PixelRect pixels = rootPixels(screen);
    const double scale = screen.scale > 0 ? screen.scale : 1;
    // Global points (y upwards) to root pixels (rows top to bottom) of that screen.
    const PixelRect wanted =
        PixelRect{int(std::floor(pixels.x + (rect.x - screen.frame.x()) * scale)),
                  int(std::floor(pixels.y + (screen.frame.y() + screen.frame.height() - rect.maxY()) * scale)),
                  int(std::ceil(rect.width * scale)), int(std::ceil(rect.height * scale))}
            .intersected(pixels);
    QPointer<QObject> guard(owner);
    Worker& worker = *worker_;
    worker.run([&worker, wanted, guard, done = std::move(done)] {
        std::optional<CaptureError> error = worker.ready();
        QImage image;
        if (!error && wanted.empty())
            error = CaptureError{CaptureError::Kind::displayGone, {}};
        if (!error)
            image = worker.grabRegion(wanted);
        if (!error && image.isNull())
            error = CaptureError{CaptureError::Kind::noConnection, "the picture could not be read"};
        worker.post([guard, done, image, error] {
            if (guard)
                done(image, error);
        });
    });
}

} // namespace brixol
