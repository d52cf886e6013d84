#include "platform/linux/XShmSurface.h"

#include "platform/linux/Xcb.h"

#include <QLoggingCategory>
#include <QSysInfo>
#include <QWindow>

#include <xcb/shm.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

namespace brixol {

Q_LOGGING_CATEGORY(lcSurface, "brixol.surface")

// The connection every surface shares, and the newest request the server is known to be done with.
struct XShmSurfaces::Link {
    xcb_connection_t* c = nullptr;
    std::uint32_t seen = 0; // the full sequence number of the last event or error read

    ~Link()
    {
        if (c)
            xcb_disconnect(c);
    }

    bool broken() const { return !c || xcb_connection_has_error(c); }

    // Whether every request up to `sequence` has been answered, by a completion or an error.
    bool done(std::uint32_t sequence) const { return std::int32_t(seen - sequence) >= 0; }

    void note(xcb_generic_event_t* event)
    {
        if (!event)
            return;
        if (std::int32_t(event->full_sequence - seen) > 0)
            seen = event->full_sequence;
        std::free(event);
    }

    // Reads what has arrived, without blocking.
    void drain()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c))
            note(event);
    }

    void waitFor(std::uint32_t sequence)
    {
        drain();
        while (!done(sequence) && !broken())
            note(xcb_wait_for_event(c));
    }
};

namespace {

class XShmSurface final : public WindowSurface {
public:
    XShmSurface(std::shared_ptr<XShmSurfaces::Link> link, xcb_window_t window)
        : link_(std::move(link)), window_(window), gc_(xcb_generate_id(link_->c))
    {
        const std::uint32_t noExposures = 0;
        xcb_create_gc(link_->c, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    }

    ~XShmSurface() override
    {
        release();
        if (!link_->broken()) {
            xcb_free_gc(link_->c, gc_);
            xcb_flush(link_->c);
        }
    }

    QImage& begin(const QRegion& region, QSize pixels) override
    {
        if (pixels != image_.size())
            allocate(pixels);
        else if (!inFlight_.isEmpty()) {
            link_->drain();
            if (!link_->done(lastPut_) && inFlight_.intersects(region))
                link_->waitFor(lastPut_);
            if (link_->done(lastPut_))
                inFlight_ = QRegion();
        }
        return image_;
    }

    void present(const QRegion& region) override
    {
        if (!seg_ || link_->broken())
            return;
        const int count = region.rectCount();
        int i = 0;
        for (const QRect& r : region) {
            const QRect part = r & image_.rect();
            const bool last = ++i == count;
            if (part.isEmpty() && !last)
                continue;
            // Only the frame's last put reports back: the server takes requests in order.
            const xcb_void_cookie_t cookie = xcb_shm_put_image(
                link_->c, window_, gc_, std::uint16_t(image_.width()), std::uint16_t(image_.height()),
                std::uint16_t(part.x()), std::uint16_t(part.y()), std::uint16_t(part.width()),
                std::uint16_t(part.height()), std::int16_t(part.x()), std::int16_t(part.y()), 32,
                XCB_IMAGE_FORMAT_Z_PIXMAP, last ? 1 : 0, seg_, 0);
            if (last)
                lastPut_ = cookie.sequence;
        }
        inFlight_ += region;
        xcb_flush(link_->c);
    }

private:
    void allocate(QSize pixels)
    {
        release();
        image_ = QImage();
        const std::size_t bytes = std::size_t(pixels.width()) * std::size_t(pixels.height()) * 4;
        if (pixels.isEmpty() || link_->broken())
            return;
        const int fd = memfd_create("brixol-surface", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, off_t(bytes)) != 0) {
            if (fd >= 0)
                ::close(fd);
            qCWarning(lcSurface) << "no memory for a window surface of" << pixels;
            return;
        }
        void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (memory == MAP_FAILED) {
            ::close(fd);
            qCWarning(lcSurface) << "no memory for a window surface of" << pixels;
            return;
        }
        const xcb_shm_seg_t seg = xcb_generate_id(link_->c);
        // xcb hands the descriptor to the server and closes ours; the mapping stays.
        if (auto error = xcbReply(xcb_request_check(link_->c, xcb_shm_attach_fd_checked(link_->c, seg, fd, 0)))) {
            munmap(memory, bytes);
            qCWarning(lcSurface) << "the X server refused a window surface of" << pixels;
            return;
        }
        seg_ = seg;
        memory_ = memory;
        bytes_ = bytes;
        // A fresh mapping reads as zeros: transparent.
        image_ = QImage(static_cast<uchar*>(memory), pixels.width(), pixels.height(), pixels.width() * 4,
                        QImage::Format_ARGB32_Premultiplied);
    }

    void release()
    {
        if (!seg_)
            return;
        // The server may still be reading the old pixels.
        if (!inFlight_.isEmpty())
            link_->waitFor(lastPut_);
        inFlight_ = QRegion();
        if (!link_->broken())
            xcb_shm_detach(link_->c, seg_);
        munmap(memory_, bytes_);
        seg_ = 0;
        memory_ = nullptr;
        bytes_ = 0;
    }

    std::shared_ptr<XShmSurfaces::Link> link_;
    xcb_window_t window_;
    xcb_gcontext_t gc_;
    xcb_shm_seg_t seg_ = 0;
    void* memory_ = nullptr;
    std::size_t bytes_ = 0;
    QImage image_;
    QRegion inFlight_;          // handed to the server and perhaps not read yet
    std::uint32_t lastPut_ = 0; // the request that reports when they are
};

} // namespace

XShmSurfaces::XShmSurfaces() : link_(std::make_shared<Link>())
{
    const XcbConnection x = connectXcb();
    link_->c = x.connection;
    if (!x.root) {
        qCInfo(lcSurface) << "cannot reach the X server; windows paint through Qt";
        return;
    }
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(link_->c, &xcb_shm_id);
    auto version = shm && shm->present
                       ? xcbReply(xcb_shm_query_version_reply(link_->c, xcb_shm_query_version(link_->c), nullptr))
                       : xcbReply<xcb_shm_query_version_reply_t>(nullptr);
    const bool fds = version && (version->major_version > 1 || version->minor_version >= 2);
    const bool sameOrder = (xcb_get_setup(link_->c)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) ==
                           (QSysInfo::ByteOrder == QSysInfo::LittleEndian);
    if (!fds || !sameOrder) {
        qCInfo(lcSurface) << "the X server shares no memory with us; windows paint through Qt";
        xcb_disconnect(std::exchange(link_->c, nullptr));
    }
}

XShmSurfaces::~XShmSurfaces() = default;

std::unique_ptr<WindowSurface> XShmSurfaces::create(QWindow& window)
{
    if (link_->broken())
        return nullptr;
    const auto id = xcb_window_t(window.winId());
    auto geometry = xcbReply(xcb_get_geometry_reply(link_->c, xcb_get_geometry(link_->c, id), nullptr));
    // An ARGB window: its pixels are laid out as QImage lays out premultiplied ARGB32.
    if (!geometry || geometry->depth != 32)
        return nullptr;
    return std::make_unique<XShmSurface>(link_, id);
}

} // namespace brixol
