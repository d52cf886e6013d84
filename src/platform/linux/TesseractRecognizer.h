#pragma once

#include "platform/TextRecognizer.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace tesseract {
class TessBaseAPI;
}

namespace brixol {

// Text recognition on Tesseract 5 (LSTM, Arabic and English), one engine on one worker thread,
// made at the first job and kept for the life of the recogniser.
class TesseractRecognizer final : public TextRecognizer {
public:
    TesseractRecognizer();
    ~TesseractRecognizer() override;

    void recognize(QImage image, QObject* owner, Done done) override;
    void recognizeFile(QString path, QObject* owner, Done done) override;

    // Where the language data lies: TESSDATA_PREFIX (the folder itself or its parent) when it
    // holds both languages, else the distribution's folders; empty when none does.
    static QString tessdataDir();

    // ---- The steps around the engine, pure so that they are tested without it ----

    // Words under this confidence, and lines whose words average under the line floor, are taken
    // for noise (pictures read as letters); real words of a clean line can score in the sixties.
    static constexpr double confidenceFloor = 50;
    static constexpr double lineConfidenceFloor = 70;
    // A pass whose kept words average less than this is tried again another way.
    static constexpr double lowConfidence = 80;
    // The height (in pixels, ascenders to descenders) text lines are scaled to.
    static constexpr double targetLineHeight = 30;
    static constexpr double minScale = 0.5;
    static constexpr double maxScale = 4;
    static constexpr qint64 maxPixels = 24'000'000; // scaled pictures stay under this
    static constexpr qint64 maxFilePixels = 64'000'000;

    // The picture as the engine gets it: grey, dark text on light (light text on dark is
    // inverted), scaled up by `scale`.
    struct Prepared {
        QImage image; // Format_Grayscale8
        double scale = 1;
        bool inverted = false;
    };
    // `boost` multiplies the scale the picture's own text height asks for (a second pass).
    static Prepared prepare(const QImage& image, double boost = 1);
    // The typical height of the picture's text lines in pixels (rows with ink, in runs), from a
    // dark-on-light grey picture; 0 when it has none.
    static double typicalLineHeight(const QImage& grey);

    struct RawWord {
        QString text;
        QRect px; // in the engine's picture, y down
        double confidence = 0;
    };
    struct RawLine {
        QRect px;
        std::vector<RawWord> words; // as the engine gave them
    };
    // The engine's lines made clean: direction marks and stray whitespace gone, words under the
    // floor and empty lines dropped, words in reading order, boxes normalised.
    static std::vector<RecognizedLine> assemble(const std::vector<RawLine>& raw, QSize size);
    static QString clean(QString text);
    // The engine sometimes gives a line's last word the whole line's width, over the other words:
    // such a box keeps the widest stretch the other words leave free.
    static void repairWordBoxes(std::vector<RawWord>& words);
    // Word boxes narrowed to the columns that hold ink (dark on light `grey`).
    static void trimToInk(std::vector<RawWord>& words, const QImage& grey);
    // The words in reading order: right to left in a line whose words are mostly Arabic, a run of
    // Latin words inside keeping its own left-to-right order; the other way round otherwise.
    static std::vector<RecognizedWord> readingOrder(std::vector<RecognizedWord> words);
    // A pixel box (y down) as a normalised box with the origin at the bottom left.
    static Rect normalised(const QRect& px, QSize size);

private:
    struct Job {
        QImage image;
        QString path;
        QPointer<QObject> owner;
        Done done;
    };
    void enqueue(Job job);
    void run();
    Recognition work(Job& job);
    Recognition read(const QImage& image);
    // One pass of the engine over a prepared picture.
    std::vector<RawLine> pass(const Prepared& prepared, int thresholding);
    bool ensureEngine();

    std::unique_ptr<QObject> relay_; // lives on the main thread; results are posted to it
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread worker_;

    // Worker thread only.
    std::unique_ptr<tesseract::TessBaseAPI> engine_;
    bool engineTried_ = false;
};

} // namespace brixol
