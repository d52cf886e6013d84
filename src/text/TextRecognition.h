#pragma once

#include "core/Geometry.h"
#include "core/MarkerSnap.h"
#include "platform/Clipboard.h"
#include "platform/ScreenCapture.h"
#include "platform/TextRecognizer.h"
#include "text/NoticeModel.h"

#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brixol {

class AppDelegate;
class OverlayView;
class ShapeLayer;

// The text of the screen and of pictures: a dragged region's text to the clipboard, a stored
// image's text to the clipboard, and marker strokes snapped to the words under them.
class TextRecognition : public QObject {
    Q_OBJECT
public:
    // The app-wide notice: symbol, title, subtitle.
    using Notice = std::function<void(const QString& symbol, const QString& title, const QString& subtitle)>;

    TextRecognition(AppDelegate& shell, TextRecognizer& recognizer, Clipboard& clipboard, Notice notice,
                    QObject* parent = nullptr);

    // Lets the user drag a rectangle and copies its text.
    void ocr();
    // Copies the text of a stored picture.
    void copyText(const QString& imagePath);
    // Replaces a finished marker stroke by marks over the words it crossed, once they are read.
    void smartMark(const std::shared_ptr<ShapeLayer>& stroke, const std::vector<Point>& points, OverlayView& view);

    // The picture of `rect` (global points, y upwards) on `screen`, at its pixel size.
    static void capture(ScreenCapture& capture, const Rect& rect, const ScreenInfo& screen, QObject* owner,
                        ScreenCapture::Grabbed done);
    // The text of a picture, read off the main thread.
    void recognize(const QImage& image, TextRecognizer::Done done);
    // The lines' texts, top line first; lines at the same height keep the recogniser's order.
    static QStringList lines(const std::vector<RecognizedLine>& observations);

    // What a marker job reads: the lines as the snapping geometry takes them.
    static std::vector<TextLineBoxes> boxes(const std::vector<RecognizedLine>& lines);
    // The rectangle of the screen that shows on `screen` at `shown` (global points) while the zoom
    // magnifies it; `shown` itself when it does not.
    Rect beneathZoom(const Rect& shown, const ScreenInfo& screen) const;
    // The screen's zoom contents rectangle while the zoom magnifies it.
    std::optional<Rect> zoomContents(const ScreenInfo& screen) const;

    // Marker jobs waiting for their turn (the one running included).
    std::size_t pendingMarks() const { return marks_.size() + (markRunning_ ? 1 : 0); }

private:
    void readRegion(const Rect& rect, const ScreenInfo& screen);
    void finish(const Recognition& result, bool fromImage);
    void show(const NoticeText& n);
    void nextMark();

    struct MarkJob {
        std::shared_ptr<ShapeLayer> stroke;
        std::vector<Point> points;
        QPointer<OverlayView> view;
        ScreenInfo screen;
        Rect area; // view points
    };

    AppDelegate& shell_;
    TextRecognizer& recognizer_;
    Clipboard& clipboard_;
    Notice notice_;
    std::deque<MarkJob> marks_;
    bool markRunning_ = false;
};

} // namespace brixol
