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
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>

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

QString TesseractRecognizer::tessdataDir(const QString& languages)
{
    QStringList candidates;
    if (const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX"); !prefix.isEmpty())
        candidates << prefix << QDir(prefix).filePath("tessdata");
    candidates << "/usr/share/tesseract-ocr/5/tessdata"
               << "/usr/share/tesseract-ocr/4.00/tessdata"
               << "/usr/share/tessdata"
               << "/usr/local/share/tessdata";
    const QStringList models = languages.split('+', Qt::SkipEmptyParts);
    for (const QString& dir : candidates) {
        const QDir d(dir);
        if (!models.isEmpty() && std::all_of(models.begin(), models.end(), [&d](const QString& m) {
                return QFileInfo(d.filePath(m + ".traineddata")).isFile();
            }))
            return d.absolutePath();
    }
    return {};
}

int TesseractRecognizer::defaultWorkers()
{
    // One reader: each further one holds its own copy of the models (some 35 MB), and on the
    // measured slide of twelve lines a second one saved only about a quarter of the time, which
    // one reader keeps well inside its goal.
    return 1;
}

// ---- The steps around the engine ----

QImage TesseractRecognizer::darkOnLight(const QImage& image, bool* inverted)
{
    QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    if (inverted)
        *inverted = false;
    if (grey.isNull())
        return grey;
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
    const bool invert = dark * 2 > total;
    if (invert) {
        grey.invertPixels();
        if (inverted)
            *inverted = true;
    }
    // Ink to black and paper to white: text on a coloured slide comes out as text on paper, so
    // that the paper left around and between lines matches.
    double inkSum = 0, paperSum = 0;
    for (int i = 0; i < 256; ++i)
        (i <= level ? inkSum : paperSum) += double(i) * double(histogram[std::size_t(i)]);
    double ink = dark ? inkSum / double(dark) : 0, paper = total > dark ? paperSum / double(total - dark) : 255;
    if (invert)
        std::tie(ink, paper) = std::pair(255 - paper, 255 - ink);
    if (paper - ink >= 40 && (ink > 0.5 || paper < 254.5)) {
        std::array<uchar, 256> map{};
        for (int i = 0; i < 256; ++i)
            map[std::size_t(i)] = uchar(std::clamp(std::lround((i - ink) * 255 / (paper - ink)), 0L, 255L));
        for (int y = 0; y < grey.height(); ++y) {
            uchar* row = grey.scanLine(y);
            for (int x = 0; x < grey.width(); ++x)
                row[x] = map[row[x]];
        }
    }
    return grey;
}

namespace {

struct Shape {
    int left = 0, top = 0, right = 0, bottom = 0; // inclusive
    qint64 area = 0;
    int height() const { return bottom - top + 1; }
    int width() const { return right - left + 1; }
    double middle() const { return (top + bottom) / 2.0; }
};

int findRoot(std::vector<int>& parent, int i)
{
    while (parent[std::size_t(i)] != i) {
        parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
        i = parent[std::size_t(i)];
    }
    return i;
}

// The 8-connected shapes of the ink: a label per pixel (0 for paper, else 1 + the shape's index)
// and the shapes.
std::vector<Shape> labelInk(const QImage& grey, int level, std::vector<int>& labels)
{
    const int W = grey.width(), H = grey.height();
    labels.assign(std::size_t(W) * std::size_t(H), 0);
    std::vector<int> parent{0};
    for (int y = 0; y < H; ++y) {
        const uchar* row = grey.constScanLine(y);
        int* here = labels.data() + std::size_t(y) * std::size_t(W);
        const int* above = y > 0 ? here - W : nullptr;
        for (int x = 0; x < W; ++x) {
            if (row[x] > level)
                continue;
            int label = 0;
            const auto join = [&](int other) {
                if (other == 0)
                    return;
                if (label == 0) {
                    label = other;
                    return;
                }
                const int a = findRoot(parent, label), b = findRoot(parent, other);
                if (a != b)
                    parent[std::size_t(std::max(a, b))] = std::min(a, b);
            };
            if (x > 0)
                join(here[x - 1]);
            if (above) {
                if (x > 0)
                    join(above[x - 1]);
                join(above[x]);
                if (x + 1 < W)
                    join(above[x + 1]);
            }
            if (label == 0) {
                label = int(parent.size());
                parent.push_back(label);
            }
            here[x] = label;
        }
    }
    // Roots numbered 1.. in order; every pixel takes its root's number.
    std::vector<int> number(parent.size(), 0);
    std::vector<Shape> shapes;
    for (std::size_t i = 1; i < parent.size(); ++i) {
        const int root = findRoot(parent, int(i));
        if (number[std::size_t(root)] == 0) {
            number[std::size_t(root)] = int(shapes.size()) + 1;
            shapes.push_back({W, H, -1, -1, 0});
        }
        number[i] = number[std::size_t(root)];
    }
    for (int y = 0; y < H; ++y) {
        int* here = labels.data() + std::size_t(y) * std::size_t(W);
        for (int x = 0; x < W; ++x) {
            if (here[x] == 0)
                continue;
            here[x] = number[std::size_t(here[x])];
            Shape& s = shapes[std::size_t(here[x] - 1)];
            s.left = std::min(s.left, x);
            s.right = std::max(s.right, x);
            s.top = std::min(s.top, y);
            s.bottom = std::max(s.bottom, y);
            ++s.area;
        }
    }
    return shapes;
}

} // namespace

std::vector<TesseractRecognizer::TextLine> TesseractRecognizer::findLines(const QImage& grey)
{
    std::vector<TextLine> out;
    if (grey.isNull() || grey.format() != QImage::Format_Grayscale8)
        return out;
    std::array<qint64, 256> histogram{};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ++histogram[row[x]];
    }
    const int level = otsu(histogram, qint64(grey.width()) * grey.height());
    // Paper alone, or too little contrast to hold text.
    int darkest = 0, lightest = 255;
    while (darkest < 255 && histogram[std::size_t(darkest)] == 0)
        ++darkest;
    while (lightest > 0 && histogram[std::size_t(lightest)] == 0)
        --lightest;
    if (lightest - darkest < 40)
        return out;
    std::vector<int> labels;
    const std::vector<Shape> shapes = labelInk(grey, level, labels);
    if (shapes.empty())
        return out;

    // Frames, boxes and the edges of other windows are shapes whose own ink runs along all four
    // sides of their box; letters touch their box at a few points only. They are no text.
    std::vector<bool> frame(shapes.size(), false);
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const Shape& f = shapes[i];
        if (f.width() < 8 || f.height() < 8)
            continue;
        const int label = int(i) + 1;
        const auto at = [&](int x, int y) {
            return labels[std::size_t(y) * std::size_t(grey.width()) + std::size_t(x)] == label;
        };
        int top = 0, bottom = 0, left = 0, right = 0;
        for (int x = f.left; x <= f.right; ++x) {
            top += at(x, f.top) ? 1 : 0;
            bottom += at(x, f.bottom) ? 1 : 0;
        }
        for (int y = f.top; y <= f.bottom; ++y) {
            left += at(f.left, y) ? 1 : 0;
            right += at(f.right, y) ? 1 : 0;
        }
        const auto mostly = [](int ink, int length) { return ink * 5 >= length * 3; };
        if (!(mostly(top, f.width()) && mostly(bottom, f.width()) && mostly(left, f.height()) &&
              mostly(right, f.height())))
            continue;
        // An o is round as well: a frame holds something.
        frame[i] = std::any_of(shapes.begin(), shapes.end(), [&f](const Shape& s) {
            const double cx = (s.left + s.right) / 2.0, cy = s.middle();
            return &s != &f && s.height() >= 3 && cx > f.left && cx < f.right && cy > f.top && cy < f.bottom;
        });
    }

    // The letters' size: the median height of the ink, weighed by its amount, so that dots and
    // marks count for little.
    std::vector<std::pair<int, qint64>> heights;
    qint64 mass = 0;
    for (std::size_t i = 0; i < shapes.size(); ++i)
        if (!frame[i] && shapes[i].height() >= 3) {
            heights.push_back({shapes[i].height(), shapes[i].area});
            mass += shapes[i].area;
        }
    if (heights.empty())
        return out;
    std::sort(heights.begin(), heights.end());
    double letter = heights.back().first;
    for (qint64 seen = 0; const auto& [h, area] : heights) {
        seen += area;
        if (seen * 2 >= mass) {
            letter = h;
            break;
        }
    }
    const double small = std::max(3.0, 0.4 * letter);

    // The middle half of every letter-sized shape marks its line's rows. Shapes much taller than
    // the letters come second: a large title is a line of its own, but a descender touching the
    // ascender below is one shape over two lines, and it is shared between them row by row.
    struct Band {
        int top, bottom;
        Shape box{};
        double tallest = 0;
        std::vector<int> shapes;
    };
    std::vector<int> core(std::size_t(grey.height()), 0);
    const auto mark = [&core](const Shape& s) {
        for (int y = s.top + s.height() / 4; y <= s.bottom - s.height() / 4; ++y)
            ++core[std::size_t(y)];
    };
    const auto runs = [&core] {
        std::vector<Band> found;
        for (int y = 0; y < int(core.size()); ++y) {
            if (core[std::size_t(y)] == 0)
                continue;
            if (!found.empty() && found.back().bottom == y - 1)
                found.back().bottom = y;
            else
                found.push_back({y, y, {}, 0, {}});
        }
        return found;
    };
    std::vector<bool> bridge(shapes.size(), false);
    std::vector<std::size_t> tall;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        if (frame[i] || shapes[i].height() < small)
            continue;
        if (shapes[i].height() > 1.5 * letter)
            tall.push_back(i);
        else
            mark(shapes[i]);
    }
    if (!tall.empty()) {
        const std::vector<Band> first = runs();
        for (std::size_t i : tall) {
            const Shape& s = shapes[i];
            const auto crossed = std::count_if(first.begin(), first.end(), [&s](const Band& band) {
                return band.bottom >= s.top && band.top <= s.bottom;
            });
            bridge[i] = crossed >= 2;
            if (!bridge[i])
                mark(s);
        }
    }
    std::vector<Band> bands = runs();
    if (bands.empty())
        return out;

    // Every shape joins the band nearest its middle.
    const auto nearest = [&bands](double middle) {
        std::size_t best = 0;
        double bestDistance = 1e18;
        for (std::size_t b = 0; b < bands.size(); ++b) {
            const double d = middle < bands[b].top      ? bands[b].top - middle
                             : middle > bands[b].bottom ? middle - bands[b].bottom
                                                        : 0;
            if (d < bestDistance) {
                bestDistance = d;
                best = b;
            }
        }
        return best;
    };
    // Letters join the band nearest their middle. A dot or a mark joins the line of the letter
    // ink nearest to it: the hamza over an alef, or the dots under a line's last letters, can
    // lie nearer the middle of the next line than of their own.
    std::vector<int> bandOf(shapes.size(), -1);
    for (std::size_t i = 0; i < shapes.size(); ++i)
        if (!frame[i] && !bridge[i] && shapes[i].height() >= small)
            bandOf[i] = int(nearest(shapes[i].middle()));
    const int reach = int(std::ceil(letter));
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        if (frame[i] || bridge[i] || bandOf[i] >= 0)
            continue;
        const Shape& s = shapes[i];
        qint64 best = std::numeric_limits<qint64>::max();
        const int x0 = std::max(0, s.left - reach), x1 = std::min(grey.width() - 1, s.right + reach);
        const int y0 = std::max(0, s.top - reach), y1 = std::min(grey.height() - 1, s.bottom + reach);
        for (int y = y0; y <= y1; ++y) {
            const int* label = labels.data() + std::size_t(y) * std::size_t(grey.width());
            const qint64 dy = y < s.top ? s.top - y : y > s.bottom ? y - s.bottom : 0;
            for (int x = x0; x <= x1; ++x) {
                const int l = label[x];
                if (l == 0 || bandOf[std::size_t(l) - 1] < 0 || shapes[std::size_t(l) - 1].height() < small)
                    continue;
                const qint64 dx = x < s.left ? s.left - x : x > s.right ? x - s.right : 0;
                if (dx * dx + dy * dy < best) {
                    best = dx * dx + dy * dy;
                    bandOf[i] = bandOf[std::size_t(l) - 1];
                }
            }
        }
        if (bandOf[i] < 0)
            bandOf[i] = int(nearest(s.middle()));
    }
    std::vector<int> owner(shapes.size() + 1, -1);
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        if (frame[i] || bridge[i])
            continue;
        Band& band = bands[std::size_t(bandOf[i])];
        const Shape& s = shapes[i];
        if (band.shapes.empty()) {
            band.box = s;
        } else {
            band.box.left = std::min(band.box.left, s.left);
            band.box.right = std::max(band.box.right, s.right);
            band.box.top = std::min(band.box.top, s.top);
            band.box.bottom = std::max(band.box.bottom, s.bottom);
        }
        band.box.area += s.area;
        band.tallest = std::max(band.tallest, double(s.height()));
        band.shapes.push_back(int(i));
    }
    // A shape over two lines reaches into each as far as its rows are nearer to it.
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        if (!bridge[i])
            continue;
        const Shape& s = shapes[i];
        for (int y = s.top; y <= s.bottom; ++y) {
            Band& band = bands[nearest(y)];
            if (band.shapes.empty())
                continue;
            band.box.top = std::min(band.box.top, y);
            band.box.bottom = std::max(band.box.bottom, y);
            band.box.left = std::min(band.box.left, s.left);
            band.box.right = std::max(band.box.right, s.right);
        }
    }
    // A band of nothing but small shapes (the dots over a line of larger text) joins its
    // neighbour.
    for (std::size_t b = 0; b < bands.size();) {
        Band& band = bands[b];
        const auto heightOf = [&](std::size_t n) { return n < bands.size() ? bands[n].tallest : 0.0; };
        const double up = b > 0 ? heightOf(b - 1) : 0, down = heightOf(b + 1);
        const double neighbour = std::max(up, down);
        if (bands.size() > 1 && band.tallest < 0.5 * neighbour) {
            const std::size_t into = up >= down ? b - 1 : b + 1;
            Band& other = bands[into];
            other.box.left = std::min(other.box.left, band.box.left);
            other.box.right = std::max(other.box.right, band.box.right);
            other.box.top = std::min(other.box.top, band.box.top);
            other.box.bottom = std::max(other.box.bottom, band.box.bottom);
            other.shapes.insert(other.shapes.end(), band.shapes.begin(), band.shapes.end());
            other.top = std::min(other.top, band.top);
            other.bottom = std::max(other.bottom, band.bottom);
            bands.erase(bands.begin() + std::ptrdiff_t(b));
            b = 0; // neighbours changed
            continue;
        }
        ++b;
    }

    for (std::size_t b = 0; b < bands.size(); ++b)
        for (int i : bands[b].shapes)
            owner[std::size_t(i) + 1] = int(b);
    for (std::size_t b = 0; b < bands.size(); ++b) {
        const Band& band = bands[b];
        if (band.shapes.empty())
            continue;
        const QRect box(QPoint(band.box.left, band.box.top), QPoint(band.box.right, band.box.bottom));
        QImage image = grey.copy(box);
        // The other lines' ink that reaches into this box, and frames, are cleared.
        for (int y = 0; y < box.height(); ++y) {
            uchar* row = image.scanLine(y);
            const int* label = labels.data() + std::size_t(box.top() + y) * std::size_t(grey.width()) + box.left();
            const bool rowIsOurs = nearest(box.top() + y) == b;
            for (int x = 0; x < box.width(); ++x)
                if (label[x] != 0 && owner[std::size_t(label[x])] != int(b) &&
                    !(rowIsOurs && bridge[std::size_t(label[x]) - 1]))
                    row[x] = 255;
        }
        out.push_back({box, std::move(image)});
    }
    return out;
}

TesseractRecognizer::Prepared TesseractRecognizer::prepareLine(const QImage& line, double boost)
{
    Prepared out;
    if (line.isNull())
        return out;
    // The smallest print is scaled as far as it goes: at the target height its strokes are still
    // too few pixels apart (rn for m).
    const double wanted = line.height() < smallLineHeight ? maxScale : targetLineHeight / std::max(1, line.height());
    double scale = std::clamp(wanted, minScale, maxScale) * boost;
    QImage scaled = line;
    if (std::abs(scale - 1) > 0.001)
        scaled = line.scaled(std::max(1, int(std::lround(line.width() * scale))),
                             std::max(1, int(std::lround(line.height() * scale))), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    else
        scale = 1;
    // The engine reads a line best with some paper around it.
    const int border = int(std::lround(targetLineHeight * boost / 2));
    out.image = QImage(scaled.width() + 2 * border, scaled.height() + 2 * border, QImage::Format_Grayscale8);
    out.image.fill(255);
    for (int y = 0; y < scaled.height(); ++y)
        std::memcpy(out.image.scanLine(y + border) + border, scaled.constScanLine(y), std::size_t(scaled.width()));
    out.scale = scale;
    out.offset = {border, border};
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

TesseractRecognizer::TesseractRecognizer(QString languages, int workers)
    : languages_(std::move(languages)), workers_(std::max(1, workers)), relay_(std::make_unique<QObject>()),
      engines_(std::size_t(workers_)), enginesTried_(std::size_t(workers_), 0)
{}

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

namespace {

// The engine asks for several OpenMP threads per line, and idle OpenMP threads spin: on a busy
// machine a read then takes minutes instead of a fraction of a second. One thread per reader.
void oneOpenMpThread()
{
    omp_set_dynamic(1);
    omp_set_num_threads(1);
}

} // namespace

void TesseractRecognizer::run()
{
    oneOpenMpThread();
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
    engines_.clear();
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

tesseract::TessBaseAPI* TesseractRecognizer::engine(std::size_t index)
{
    if (engines_[index] || enginesTried_[index])
        return engines_[index].get();
    enginesTried_[index] = 1;
    const QString dir = tessdataDir(languages_);
    if (dir.isEmpty()) {
        qCWarning(lcOcr) << "no recognition data for" << languages_ << "found (set TESSDATA_PREFIX)";
        return nullptr;
    }
    QElapsedTimer timer;
    timer.start();
    auto engine = std::make_unique<tesseract::TessBaseAPI>();
    // The lines are found here: the engine must not take one of them, or a word of it, for noise.
    // It does so to Arabic lines whose many dots outnumber their letters' connected shapes.
    std::vector<std::string> names{"debug_file", "textord_noise_rejrows", "textord_noise_rejwords"};
    std::vector<std::string> values{"/dev/null", "0", "0"};
    if (engine->Init(dir.toUtf8().constData(), languages_.toUtf8().constData(), tesseract::OEM_LSTM_ONLY, nullptr, 0,
                     &names, &values, false) != 0) {
        qCWarning(lcOcr) << "the recognition engine could not start with" << languages_ << "in" << dir;
        return nullptr;
    }
    engine->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    engines_[index] = std::move(engine);
    qCInfo(lcOcr) << "recognition engine" << index << "loaded in" << timer.elapsed() << "ms from" << dir;
    return engines_[index].get();
}

TesseractRecognizer::RawLine TesseractRecognizer::pass(tesseract::TessBaseAPI& api, const Prepared& prepared,
                                                       int thresholding)
{
    RawLine line;
    api.SetVariable("thresholding_method", QByteArray::number(thresholding).constData());
    const QImage& img = prepared.image;
    api.SetImage(img.constBits(), img.width(), img.height(), 1, int(img.bytesPerLine()));
    api.SetSourceResolution(300);
    if (api.Recognize(nullptr) != 0) {
        api.Clear();
        return line;
    }
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (it && !it->Empty(tesseract::RIL_WORD)) {
        do {
            if (it->Empty(tesseract::RIL_WORD))
                continue;
            int l = 0, t = 0, r = 0, b = 0;
            const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
            RawWord word;
            word.text = QString::fromUtf8(text.get());
            word.confidence = it->Confidence(tesseract::RIL_WORD);
            if (it->BoundingBox(tesseract::RIL_WORD, &l, &t, &r, &b))
                word.px = QRect(l, t, r - l, b - t);
            line.words.push_back(std::move(word));
        } while (it->Next(tesseract::RIL_WORD));
        repairWordBoxes(line.words);
        trimToInk(line.words, img);
    }
    it.reset();
    api.Clear();
    return line;
}

std::optional<RecognizedLine> TesseractRecognizer::readLine(tesseract::TessBaseAPI& api, const TextLine& line,
                                                            QSize page)
{
    // A pass's words back in the page's pixels, the line's box its own.
    const auto inPage = [&](RawLine raw, const Prepared& p) {
        for (RawWord& w : raw.words) {
            const QRectF r((w.px.left() - p.offset.x()) / p.scale, (w.px.top() - p.offset.y()) / p.scale,
                           w.px.width() / p.scale, w.px.height() / p.scale);
            // Vertically a word spans its line: the engine's word boxes of Arabic miss the dots.
            w.px = QRect(int(std::floor(r.left())) + line.px.left(), line.px.top(),
                         std::max(1, int(std::lround(r.width()))), line.px.height());
        }
        raw.px = line.px;
        std::vector<RecognizedLine> read = assemble({raw}, page);
        return read.empty() ? std::optional<RecognizedLine>{} : std::optional(std::move(read.front()));
    };
    const auto confidence = [](const std::optional<RecognizedLine>& l) { return l ? meanConfidence({*l}) : 0.0; };
    const Prepared first = prepareLine(line.image);
    std::optional<RecognizedLine> best = inPage(pass(api, first, 0), first);
    // One doubtful word is enough: a misread Arabic word often comes back as confident Latin
    // letters beside well-read neighbours.
    double weakest = 100;
    if (best)
        for (const RecognizedWord& w : best->words)
            weakest = std::min(weakest, w.confidence);
    if (!best || confidence(best) < lowConfidence || weakest < lowWordConfidence) {
        // Another threshold (Sauvola's, local) at another scale; the better of the two stays.
        const Prepared second = prepareLine(line.image, 1.5);
        std::optional<RecognizedLine> other = inPage(pass(api, second, 2), second);
        if (other && confidence(other) > confidence(best))
            best = std::move(other);
    }
    return best;
}

Recognition TesseractRecognizer::read(const QImage& image)
{
    if (!engine(0))
        return {{}, QStringLiteral("the recognition engine is not available")};
    const QImage grey = darkOnLight(image);
    const std::vector<TextLine> found = findLines(grey);
    std::vector<std::optional<RecognizedLine>> read(found.size());
    std::atomic<std::size_t> next{0};
    const auto reader = [&](std::size_t index) {
        tesseract::TessBaseAPI* api = engine(index);
        if (!api)
            return;
        for (std::size_t i = next++; i < found.size(); i = next++)
            read[i] = readLine(*api, found[i], grey.size());
    };
    // The first reader is this thread; the others join only when there are lines for them.
    const std::size_t helpers = std::min(found.size(), std::size_t(workers_)) - (found.empty() ? 0 : 1);
    std::vector<std::thread> threads;
    for (std::size_t h = 1; h <= helpers; ++h)
        threads.emplace_back([&reader, h] {
            oneOpenMpThread();
            reader(h);
        });
    reader(0);
    for (std::thread& t : threads)
        t.join();
    Recognition result;
    for (std::optional<RecognizedLine>& line : read)
        if (line)
            result.lines.push_back(std::move(*line));
    return result;
}

} // namespace brixol
