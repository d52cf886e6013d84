#include "text/TextRecognition.h"

#include "overlay/Magnifier.h"
#include "overlay/OverlayView.h"
#include "shell/AppDelegate.h"

#include <QLoggingCategory>

#include <algorithm>

namespace brixol {

Q_LOGGING_CATEGORY(lcRecognition, "brixol.text.recognition")

TextRecognition::TextRecognition(AppDelegate& shell, TextRecognizer& recognizer, Clipboard& clipboard, Notice notice,
                                 QObject* parent)
    : QObject(parent), shell_(shell), recognizer_(recognizer), clipboard_(clipboard), notice_(std::move(notice))
{}

// ---- The shared steps ----

void TextRecognition::capture(ScreenCapture& capture, const Rect& rect, const ScreenInfo& screen, QObject* owner,
                              ScreenCapture::Grabbed done)
{
    capture.grab(screen, rect, owner, std::move(done));
}

void TextRecognition::recognize(const QImage& image, TextRecognizer::Done done)
{
    recognizer_.recognize(image, this, std::move(done));
}

QStringList TextRecognition::lines(const std::vector<RecognizedLine>& observations)
{
    std::vector<const RecognizedLine*> sorted;
    for (const RecognizedLine& line : observations)
        sorted.push_back(&line);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const RecognizedLine* a, const RecognizedLine* b) { return a->box.midY() > b->box.midY(); });
    QStringList texts;
    for (const RecognizedLine* line : sorted)
        if (!line->text.isEmpty())
            texts << line->text;
    return texts;
}

std::optional<Rect> TextRecognition::zoomContents(const ScreenInfo& screen) const
{
    const ZoomStream* zoom = shell_.magnifier;
    if (!zoom || !(shell_.zoomCur > 1.001) || !zoom->isRunning())
        return std::nullopt;
    const auto display = zoom->displayIDOf(screen);
    if (!display || display != zoom->displayID())
        return std::nullopt;
    const Point origin{screen.frame.x(), screen.frame.y()};
    return Magnifier::zoomContentsRect(shell_.zoomCur, shell_.zoomAt - origin,
                                       {screen.frame.width(), screen.frame.height()});
}

Rect TextRecognition::beneathZoom(const Rect& shown, const ScreenInfo& screen) const
{
    const std::optional<Rect> c = zoomContents(screen);
    if (!c)
        return shown;
    const double W = screen.frame.width(), H = screen.frame.height();
    const double ox = screen.frame.x(), oy = screen.frame.y();
    // The overlay shows the contents rectangle stretched over the whole screen.
    return {ox + (c->x + (shown.x - ox) / W * c->width) * W, oy + (c->y + (shown.y - oy) / H * c->height) * H,
            shown.width * c->width, shown.height * c->height};
}

// ---- A region and a picture ----

void TextRecognition::ocr()
{
    shell_.beginSelect([self = QPointer<TextRecognition>(this)](Rect rect, const ScreenInfo& screen) {
        if (self)
            self->readRegion(self->beneathZoom(rect, screen), screen);
    });
}

void TextRecognition::readRegion(const Rect& rect, const ScreenInfo& screen)
{
    capture(*shell_.platform.capture, rect, screen, this, [this](QImage image, std::optional<CaptureError> error) {
        if (error || image.isNull()) {
            const CaptureError e = error.value_or(CaptureError{CaptureError::Kind::noConnection, "empty picture"});
            qCWarning(lcRecognition) << "the region could not be captured:" << e.describe();
            shell_.askCapturePermission(AppDelegate::CaptureUse::textRecognition, e.reason());
            return;
        }
        recognize(image, [this](Recognition result) { finish(result, false); });
    });
}

void TextRecognition::copyText(const QString& imagePath)
{
    recognizer_.recognizeFile(imagePath, this, [this, imagePath](Recognition result) {
        if (result.notAnImage) {
            qCWarning(lcRecognition) << "no text read from a file that is not a picture:" << imagePath;
            return;
        }
        finish(result, true);
    });
}

void TextRecognition::show(const NoticeText& n)
{
    if (notice_)
        notice_(n.icon, n.title, n.sub);
}

void TextRecognition::finish(const Recognition& result, bool fromImage)
{
    if (result.error)
        qCWarning(lcRecognition) << "text recognition failed:" << *result.error;
    const QString text = lines(result.lines).join('\n');
    if (text.isEmpty()) {
        show(fromImage ? notices::noTextInImage() : notices::noTextInRegion());
        return;
    }
    if (!clipboard_.setText(text)) {
        show(notices::textNotCopied());
        return;
    }
    show(notices::textCopied(text));
}

// ---- Marker strokes ----

std::vector<TextLineBoxes> TextRecognition::boxes(const std::vector<RecognizedLine>& lines)
{
    std::vector<TextLineBoxes> out;
    out.reserve(lines.size());
    for (const RecognizedLine& line : lines) {
        TextLineBoxes b{line.box, {}};
        for (const RecognizedWord& w : line.words)
            b.words.push_back(w.box);
        out.push_back(std::move(b));
    }
    return out;
}

void TextRecognition::smartMark(const std::shared_ptr<ShapeLayer>& stroke, const std::vector<Point>& points,
                                OverlayView& view)
{
    const auto pair = std::find_if(shell_.overlays.begin(), shell_.overlays.end(),
                                   [&view](const OverlayPair& p) { return p.view.get() == &view; });
    if (!stroke || pair == shell_.overlays.end() || !pair->window)
        return;
    const std::optional<Rect> area = markerSnap::searchArea(points, view.bounds());
    if (!area)
        return;
    // The capture shows the screen beneath the zoom, not the text the stroke was drawn over.
    if (zoomContents(pair->screen))
        return;
    marks_.push_back({stroke, points, &view, pair->screen, *area});
    nextMark();
}

void TextRecognition::nextMark()
{
    while (!markRunning_ && !marks_.empty()) {
        MarkJob job = std::move(marks_.front());
        marks_.pop_front();
        // Undone, cleared or faded before its turn: nothing to read for.
        if (!job.view || !job.stroke->hasSuperlayer())
            continue;
        markRunning_ = true;
        const Rect global{job.area.x + job.screen.frame.x(), job.area.y + job.screen.frame.y(), job.area.width,
                          job.area.height};
        capture(*shell_.platform.capture, global, job.screen, this,
                [this, job](QImage image, std::optional<CaptureError> error) {
                    if (error || image.isNull()) {
                        // The stroke stays as drawn; no notice and no request from here.
                        markRunning_ = false;
                        nextMark();
                        return;
                    }
                    recognize(image, [this, job](Recognition result) {
                        markRunning_ = false;
                        if (job.view && job.stroke->hasSuperlayer()) {
                            const MarkerSnap marks = markerSnap::snap(job.points, job.area, boxes(result.lines));
                            if (!marks.rects.empty())
                                job.view->replace(job.stroke, marks.rects, marks.fromRight);
                        }
                        nextMark();
                    });
                });
    }
}

} // namespace brixol
