#include "platform/linux/TesseractRecognizer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace brixol {

Q_LOGGING_CATEGORY(lcOcr, "brixol.ocr")

namespace {

bool isArabic(char32_t c)
{
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
           (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

bool isLatin(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0x24F);
}

int arabicLetters(const QString& s)
{
    int n = 0;
    for (char32_t c : s.toUcs4())
        n += isArabic(c) ? 1 : 0;
    return n;
}

int latinLetters(const QString& s)
{
    int n = 0;
    for (char32_t c : s.toUcs4())
        n += isLatin(c) ? 1 : 0;
    return n;
}

// Otsu's threshold of a grey histogram: the level that best splits it in two.
int otsu(const std::array<qint64, 256>& histogram, qint64 total)
{
    double sum = 0;
    for (int i = 0; i < 256; ++i)
        sum += double(i) * double(histogram[i]);
    double sumB = 0, best = -1;
    qint64 weightB = 0;
    int level = 127;
    for (int t = 0; t < 256; ++t) {
        weightB += histogram[t];
        if (weightB == 0)
            continue;
        const qint64 weightF = total - weightB;
        if (weightF == 0)
            break;
        sumB += double(t) * double(histogram[t]);
        const double meanB = sumB / double(weightB);
        const double meanF = (sum - sumB) / double(weightF);
        const double between = double(weightB) * double(weightF) * (meanB - meanF) * (meanB - meanF);
        if (between > best) {
            best = between;
            level = t;
        }
    }
    return level;
}

double meanConfidence(const std::vector<RecognizedLine>& lines)
{
    double sum = 0;
    int n = 0;
    for (const RecognizedLine& line : lines)
        for (const RecognizedWord& w : line.words) {
            sum += w.confidence;
            ++n;
        }
    return n ? sum / n : 0;
}

} // namespace

// ---- Where the data lies ----

QString TesseractRecognizer::tessdataDir()
{
    QStringList candidates;
    if (const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX"); !prefix.isEmpty())
        candidates << prefix << QDir(prefix).filePath("tessdata");
    candidates << "/usr/share/tesseract-ocr/5/tessdata"
               << "/usr/share/tesseract-ocr/4.00/tessdata"
               << "/usr/share/tessdata"
               << "/usr/local/share/tessdata";
    for (const QString& dir : candidates) {
        const QDir d(dir);
        if (QFileInfo(d.filePath("ara.traineddata")).isFile() && QFileInfo(d.filePath("eng.traineddata")).isFile())
            return d.absolutePath();
    }
    return {};
}

// ---- The steps around the engine ----

double TesseractRecognizer::typicalLineHeight(const QImage& grey)
{
    if (grey.isNull() || grey.format() != QImage::Format_Grayscale8)
        return 0;
    std::array<qint64, 256> histogram{};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ++histogram[row[x]];
    }
    const int level = otsu(histogram, qint64(grey.width()) * grey.height());
    // A row holds text when enough of it is darker than the split; a few stray pixels do not count.
    const int minInk = std::max(1, grey.width() / 400);
    std::vector<int> runs;
    int run = 0;
    for (int y = 0; y <= grey.height(); ++y) {
        int ink = 0;
        if (y < grey.height()) {
            const uchar* row = grey.constScanLine(y);
            for (int x = 0; x < grey.width(); ++x)
                ink += row[x] <= level ? 1 : 0;
        }
        if (ink >= minInk && ink < grey.width()) {
            ++run;
        } else {
            if (run >= 3)
                runs.push_back(run);
            run = 0;
        }
    }
    if (runs.empty())
        return 0;
    std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
    return runs[runs.size() / 2];
}

TesseractRecognizer::Prepared TesseractRecognizer::prepare(const QImage& image, double boost)
{
    Prepared out;
    QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull())
        return out;
    std::array<qint64, 256> histogram{};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ++histogram[row[x]];
    }
    const qint64 total = qint64(grey.width()) * grey.height();
    const int level = otsu(histogram, total);
    qint64 dark = 0;
    for (int i = 0; i <= level; ++i)
        dark += histogram[i];
    // The background is what most of the picture is; text is the rest. The engine reads dark
    // text on light.
    if (dark * 2 > total) {
        grey.invertPixels();
        out.inverted = true;
    }
    const double height = typicalLineHeight(grey);
    // Large text is scaled down as well as small text up: the engine loses whole Arabic lines at
    // some large sizes.
    double scale = height > 0 ? std::clamp(targetLineHeight / height, minScale, maxScale) : 1.0;
    scale *= boost;
    const double room = std::sqrt(double(maxPixels) / double(std::max<qint64>(1, total)));
    scale = std::min(scale, std::max(1.0, room));
    if (std::abs(scale - 1) > 0.001) {
        grey = grey.scaled(int(std::lround(grey.width() * scale)), int(std::lround(grey.height() * scale)),
                           Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    out.image = grey;
    out.scale = scale;
    return out;
}

QString TesseractRecognizer::clean(QString text)
{
    text.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E);
    });
    return text.simplified();
}

void TesseractRecognizer::repairWordBoxes(std::vector<RawWord>& words)
{
    const std::vector<RawWord> original = words;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const QRect box = original[i].px;
        std::vector<std::pair<int, int>> covered;
        for (std::size_t j = 0; j < original.size(); ++j) {
            const QRect other = original[j].px;
            if (j == i || other.width() <= 0)
                continue;
            const int overlap = std::min(box.right(), other.right()) - std::max(box.left(), other.left()) + 1;
            if (overlap * 2 > other.width())
                covered.push_back({other.left(), other.right()});
        }
        if (covered.empty())
            continue;
        std::sort(covered.begin(), covered.end());
        int bestFrom = box.left(), bestTo = box.left() - 1;
        int from = box.left();
        const auto consider = [&](int to) {
            if (to - from > bestTo - bestFrom) {
                bestFrom = from;
                bestTo = to;
            }
        };
        for (const auto& [l, r] : covered) {
            consider(std::min(l - 1, box.right()));
            from = std::max(from, r + 1);
        }
        consider(box.right());
        if (bestTo >= bestFrom)
            words[i].px = QRect(bestFrom, box.top(), bestTo - bestFrom + 1, box.height());
    }
}

void TesseractRecognizer::trimToInk(std::vector<RawWord>& words, const QImage& grey)
{
    if (grey.format() != QImage::Format_Grayscale8)
        return;
    for (RawWord& w : words) {
        const QRect box = w.px.intersected(grey.rect());
        if (box.isEmpty())
            continue;
        const auto inkAt = [&](int x) {
            for (int y = box.top(); y <= box.bottom(); ++y)
                if (grey.constScanLine(y)[x] < 128)
                    return true;
            return false;
        };
        int l = box.left(), r = box.right();
        while (l < r && !inkAt(l))
            ++l;
        while (r > l && !inkAt(r))
            --r;
        if (r > l)
            w.px = QRect(l, w.px.top(), r - l + 1, w.px.height());
    }
}

Rect TesseractRecognizer::normalised(const QRect& px, QSize size)
{
    const double W = std::max(1, size.width());
    const double H = std::max(1, size.height());
    const double l = px.left(), t = px.top();
    const double r = px.left() + px.width(), b = px.top() + px.height();
    return {l / W, 1 - b / H, (r - l) / W, (b - t) / H};
}

std::vector<RecognizedWord> TesseractRecognizer::readingOrder(std::vector<RecognizedWord> words)
{
    // A line is Arabic when at least half its words are: a product name or two inside an Arabic
    // sentence outweighs it in letters, not in words.
    int arabic = 0, latin = 0;
    for (const RecognizedWord& w : words) {
        const bool a = arabicLetters(w.text) > 0;
        arabic += a ? 1 : 0;
        latin += !a && latinLetters(w.text) > 0 ? 1 : 0;
    }
    const bool rtl = arabic > 0 && arabic >= latin;
    std::stable_sort(words.begin(), words.end(),
                     [](const RecognizedWord& a, const RecognizedWord& b) { return a.box.midX() < b.box.midX(); });
    // In the line's own direction a word of the other script joins the run it is in; words with
    // letters of neither (numbers, signs) go with the line.
    const auto foreign = [rtl](const RecognizedWord& w) {
        return rtl ? latinLetters(w.text) > 0 && arabicLetters(w.text) == 0 : arabicLetters(w.text) > 0;
    };
    std::vector<RecognizedWord> out;
    out.reserve(words.size());
    // Runs in left-to-right order; each run is a stretch of same-kind words.
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t i = 0; i < words.size();) {
        std::size_t j = i + 1;
        while (j < words.size() && foreign(words[j]) == foreign(words[i]))
            ++j;
        runs.push_back({i, j});
        i = j;
    }
    if (rtl)
        std::reverse(runs.begin(), runs.end());
    for (const auto& [from, to] : runs) {
        const bool ownDirection = !foreign(words[from]);
        // A run of the line's own script follows the line; a foreign run keeps its own order.
        const bool rightToLeft = ownDirection ? rtl : !rtl;
        if (rightToLeft)
            for (std::size_t k = to; k-- > from;)
                out.push_back(words[k]);
        else
            for (std::size_t k = from; k < to; ++k)
                out.push_back(words[k]);
    }
    return out;
}

std::vector<RecognizedLine> TesseractRecognizer::assemble(const std::vector<RawLine>& raw, QSize size)
{
    std::vector<RecognizedLine> lines;
    for (const RawLine& rl : raw) {
        std::vector<RecognizedWord> words;
        for (const RawWord& rw : rl.words) {
            const QString text = clean(rw.text);
            if (text.isEmpty() || rw.confidence < confidenceFloor)
                continue;
            words.push_back({text, normalised(rw.px, size), rw.confidence});
        }
        double sum = 0;
        for (const RecognizedWord& w : words)
            sum += w.confidence;
        if (words.empty() || sum / double(words.size()) < lineConfidenceFloor)
            continue;
        RecognizedLine line;
        line.words = readingOrder(std::move(words));
        QStringList texts;
        for (const RecognizedWord& w : line.words)
            texts << w.text;
        line.text = texts.join(' ');
        line.box = normalised(rl.px, size);
        lines.push_back(std::move(line));
    }
    return lines;
}

// ---- The worker ----

TesseractRecognizer::TesseractRecognizer() : relay_(std::make_unique<QObject>()) {}

TesseractRecognizer::~TesseractRecognizer()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

void TesseractRecognizer::recognize(QImage image, QObject* owner, Done done)
{
    enqueue({std::move(image), {}, owner, std::move(done)});
}

void TesseractRecognizer::recognizeFile(QString path, QObject* owner, Done done)
{
    enqueue({{}, std::move(path), owner, std::move(done)});
}

void TesseractRecognizer::enqueue(Job job)
{
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        if (!worker_.joinable())
            worker_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void TesseractRecognizer::run()
{
    // The engine asks for several OpenMP threads per line, and idle OpenMP threads spin: on a busy
    // machine a read then takes minutes instead of a fraction of a second. One thread, here.
    omp_set_dynamic(1);
    omp_set_num_threads(1);
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_)
                break;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        if (job.owner.isNull())
            continue; // nobody waits for it any more
        Recognition result = work(job);
        QMetaObject::invokeMethod(
            relay_.get(),
            [owner = job.owner, done = std::move(job.done), result = std::move(result)]() mutable {
                if (owner && done)
                    done(std::move(result));
            },
            Qt::QueuedConnection);
    }
    engine_.reset();
}

Recognition TesseractRecognizer::work(Job& job)
{
    if (!job.path.isEmpty()) {
        QImageReader reader(job.path);
        const QSize size = reader.size();
        if (!size.isValid() || qint64(size.width()) * size.height() > maxFilePixels)
            return {{}, QStringLiteral("not an image, or too large: %1").arg(job.path), true};
        job.image = reader.read();
        if (job.image.isNull())
            return {{}, QStringLiteral("cannot read %1: %2").arg(job.path, reader.errorString()), true};
    }
    if (job.image.isNull() || job.image.width() < 2 || job.image.height() < 2)
        return {};
    return read(job.image);
}

bool TesseractRecognizer::ensureEngine()
{
    if (engine_ || engineTried_)
        return bool(engine_);
    engineTried_ = true;
    const QString dir = tessdataDir();
    if (dir.isEmpty()) {
        qCWarning(lcOcr) << "no Arabic and English recognition data found (set TESSDATA_PREFIX)";
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    auto engine = std::make_unique<tesseract::TessBaseAPI>();
    std::vector<std::string> names{"debug_file"};
    std::vector<std::string> values{"/dev/null"};
    if (engine->Init(dir.toUtf8().constData(), "ara+eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values,
                     false) != 0) {
        qCWarning(lcOcr) << "the recognition engine could not start with the data in" << dir;
        return false;
    }
    engine_ = std::move(engine);
    qCInfo(lcOcr) << "recognition engine loaded in" << timer.elapsed() << "ms from" << dir;
    return true;
}

std::vector<TesseractRecognizer::RawLine> TesseractRecognizer::pass(const Prepared& prepared, int thresholding)
{
    std::vector<RawLine> lines;
    tesseract::TessBaseAPI& api = *engine_;
    api.SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
    api.SetVariable("thresholding_method", QByteArray::number(thresholding).constData());
    const QImage& img = prepared.image;
    api.SetImage(img.constBits(), img.width(), img.height(), 1, int(img.bytesPerLine()));
    api.SetSourceResolution(300);
    if (api.Recognize(nullptr) != 0) {
        api.Clear();
        return lines;
    }
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (it && !it->Empty(tesseract::RIL_WORD)) {
        do {
            RawLine line;
            int l = 0, t = 0, r = 0, b = 0;
            if (it->BoundingBox(tesseract::RIL_TEXTLINE, &l, &t, &r, &b))
                line.px = QRect(l, t, r - l, b - t);
            do {
                if (it->Empty(tesseract::RIL_WORD))
                    continue;
                const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
                RawWord word;
                word.text = QString::fromUtf8(text.get());
                word.confidence = it->Confidence(tesseract::RIL_WORD);
                if (it->BoundingBox(tesseract::RIL_WORD, &l, &t, &r, &b))
                    word.px = QRect(l, t, r - l, b - t);
                line.words.push_back(std::move(word));
            } while (!it->IsAtFinalElement(tesseract::RIL_TEXTLINE, tesseract::RIL_WORD) &&
                     it->Next(tesseract::RIL_WORD));
            repairWordBoxes(line.words);
            trimToInk(line.words, img);
            lines.push_back(std::move(line));
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }
    it.reset();
    api.Clear();
    return lines;
}

Recognition TesseractRecognizer::read(const QImage& image)
{
    if (!ensureEngine())
        return {{}, QStringLiteral("the recognition engine is not available")};
    const Prepared first = prepare(image);
    std::vector<RecognizedLine> best = assemble(pass(first, 0), first.image.size());
    double bestConfidence = meanConfidence(best);
    if (best.empty() || bestConfidence < lowConfidence) {
        // Another threshold (Sauvola's, local) at another scale; the better of the two stays.
        const Prepared second = prepare(image, 1.5);
        std::vector<RecognizedLine> other = assemble(pass(second, 2), second.image.size());
        const double otherConfidence = meanConfidence(other);
        if (!other.empty() && (best.empty() || otherConfidence > bestConfidence)) {
            best = std::move(other);
            bestConfidence = otherConfidence;
        }
    }
    return {std::move(best), std::nullopt};
}

} // namespace brixol
