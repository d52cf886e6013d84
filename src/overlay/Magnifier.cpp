#include "overlay/Magnifier.h"

#include <QLoggingCategory>

#include <algorithm>

namespace brixol {

Q_LOGGING_CATEGORY(lcZoom, "brixol.zoom")

Magnifier::Magnifier(ScreenCapture& capture, QObject* parent) : QObject(parent), capture_(capture) {}

Magnifier::~Magnifier()
{
    stop();
}

std::optional<Magnifier::DisplayID> Magnifier::displayID(const ScreenInfo& screen)
{
    if (screen.name.isEmpty())
        return std::nullopt;
    return screen.name;
}

void Magnifier::start(const ScreenInfo& screen)
{
    const std::optional<DisplayID> id = displayID(screen);
    if (!id || starting_)
        return;
    if (displayID_ == id && stream_)
        return;
    stop();
    starting_ = true;
    displayID_ = id;

    ScreenCapture::StreamHandlers handlers;
    handlers.frame = [this](std::shared_ptr<const ScreenFrame> frame) { frameArrived(std::move(frame)); };
    handlers.stopped = [this](std::uint64_t stream, const CaptureError& error) { streamStopped(stream, error); };
    capture_.startStream(screen, this, std::move(handlers),
                         [this, wanted = *id](std::unique_ptr<ScreenStream> stream, std::optional<CaptureError> error) {
                             starting_ = false;
                             if (!stream) {
                                 displayID_.reset();
                                 if (onError)
                                     onError(error.value_or(CaptureError{}));
                                 return;
                             }
                             if (displayID_ == wanted) {
                                 stream_ = std::move(stream);
                                 stream_->setContents(aim_);
                                 stream_->presentInto(presentWindow_);
                                 qCDebug(lcZoom) << "streaming" << wanted;
                             } else {
                                 // Stopped or moved on while it started.
                                 stream->stop();
                             }
                         });
}

void Magnifier::stop()
{
    if (stream_)
        stream_->stop();
    stream_.reset();
    displayID_.reset();
    surface_.reset();
}

void Magnifier::presentInto(std::uint32_t window)
{
    presentWindow_ = window;
    if (stream_)
        stream_->presentInto(window);
}

void Magnifier::aim(const Rect& contents)
{
    aim_ = contents;
    if (stream_)
        stream_->setContents(contents);
}

void Magnifier::frameArrived(std::shared_ptr<const ScreenFrame> frame)
{
    // A frame posted by a stream that has since been replaced shows the wrong screen.
    if (frame && stream_ && frame->stream == stream_->id())
        surface_ = std::move(frame);
}

void Magnifier::streamStopped(std::uint64_t stream, const CaptureError& error)
{
    if (!stream_ || stream_->id() != stream)
        return;
    qCInfo(lcZoom) << "the stream ended:" << error.describe();
    // Not an error for the person: while the zoom is on, the next tick starts a new stream.
    stream_.reset();
    displayID_.reset();
    surface_.reset();
}

Rect Magnifier::zoomContentsRect(double factor, Point at, Size bounds)
{
    if (!(factor > 1) || !(bounds.width > 0) || !(bounds.height > 0))
        return {0, 0, 1, 1};
    const double s = 1 / factor;
    // A centre off the view (the pointer on the 1 pt margin, or the centre still gliding over from
    // another screen) would ask for pixels beyond the picture: hold it at the edge instead.
    const double u = std::clamp(at.x / bounds.width, 0.0, 1.0);
    const double v = std::clamp(at.y / bounds.height, 0.0, 1.0);
    return {(1 - s) * u, (1 - s) * v, s, s};
}

Rect Magnifier::frameContentsRect(const Rect& contents, const ScreenFrame& frame)
{
    const Rect& shown = frame.contents;
    if (!(shown.width > 0) || !(shown.height > 0))
        return contents;
    return {(contents.x - shown.x) / shown.width, (contents.y - shown.y) / shown.height, contents.width / shown.width,
            contents.height / shown.height};
}

QRectF Magnifier::imagePixels(const Rect& unit, QSize imageSize)
{
    const double w = imageSize.width();
    const double h = imageSize.height();
    return QRectF(unit.x * w, (1 - unit.y - unit.height) * h, unit.width * w, unit.height * h);
}

} // namespace brixol
