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
#include <optional>
#include <thread>

namespace tesseract {
class TessBaseAPI;
}

namespace brixol {

// Text recognition on Tesseract 5 (LSTM, Arabic and English). The text lines are found here, on
// the picture's ink, and each is read by the engine as one line: left to the engine's own page
// layout, lines of screen text come back in pieces, out of order or not at all. Engines are made at
// the first job, one per worker of a small pool, and kept for the life of the recogniser.
class TesseractRecognizer final : public TextRecognizer {
public:
    // The models that read best over the measured sweep (bench/OcrSweep.cpp): Debian's Arabic
    // language model with Tesseract's Arabic script model beside it, then English.
    static constexpr const char* defaultLanguages = "Arabic+ara+eng";

    explicit TesseractRecognizer(QString languages = defaultLanguages, int workers = defaultWorkers());
    ~TesseractRecognizer() override;

    void recognize(QImage image, QObject* owner, Done done) override;
    void recognizeFile(QString path, QObject* owner, Done done) override;

    // Where the language data lies: TESSDATA_PREFIX (the folder itself or its parent) when it
    // holds every model of `languages` ("a+b"), else the distribution's folders; empty when none does.
    static QString tessdataDir(const QString& languages = defaultLanguages);
    static int defaultWorkers();

    // ---- The steps around the engine, pure so that they are tested without it ----

    // Words under this confidence, and lines whose words average under the line floor, are taken
    // for noise (pictures read as letters); real words of a clean line can score in the sixties.
    static constexpr double confidenceFloor = 50;
    static constexpr double lineConfidenceFloor = 70;
    // A line whose kept words average less than this, or that holds a word under the second
    // figure, is read again another way.
    static constexpr double lowConfidence = 80;
    static constexpr double lowWordConfidence = 75;
    // The height (in pixels, ascenders to descenders) each line is scaled to for the engine.
    static constexpr double targetLineHeight = 30;
    static constexpr int smallLineHeight = 12;
    static constexpr double minScale = 0.5;
    static constexpr double maxScale = 4;
    static constexpr qint64 maxFilePixels = 64'000'000;

    // The picture in grey with dark text on light (light text on dark is inverted: the background
    // is what most of the picture is).
    static QImage darkOnLight(const QImage& image, bool* inverted = nullptr);

    // One text line of a dark-on-light grey picture: its box (ascenders, descenders, dots and
    // marks included) and its picture, the box with the ink of every other line cleared.
    struct TextLine {
        QRect px;
        QImage image; // Format_Grayscale8, px's size
    };
    // The lines top to bottom. Lines are the rows where the middles of letter-sized ink shapes
    // lie; every shape (dots and marks too) joins the line nearest to it, so lines whose
    // ascenders and descenders interleave are still told apart. Frames and boxes around text are
    // no line.
    static std::vector<TextLine> findLines(const QImage& grey);

    // A line's picture as the engine gets it: scaled so that the line is `targetLineHeight` high
    // (times `boost`), with a white border.
    struct Prepared {
        QImage image; // Format_Grayscale8
        double scale = 1;
        QPoint offset; // where the line's picture lies in `image`
    };
    static Prepared prepareLine(const QImage& line, double boost = 1);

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
    // The best reading of one line, in the page's pixels; empty when nothing was read well enough.
    std::optional<RecognizedLine> readLine(tesseract::TessBaseAPI& api, const TextLine& line, QSize page);
    // One pass of the engine over a prepared line, the words in the prepared picture's pixels.
    static RawLine pass(tesseract::TessBaseAPI& api, const Prepared& prepared, int thresholding);
    tesseract::TessBaseAPI* engine(std::size_t index);

    const QString languages_;
    const int workers_;
    std::unique_ptr<QObject> relay_; // lives on the main thread; results are posted to it
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread worker_;

    // Worker thread only (each line reader uses its own engine): one engine per line reader.
    std::vector<std::unique_ptr<tesseract::TessBaseAPI>> engines_;
    std::vector<char> enginesTried_;
};

} // namespace brixol
