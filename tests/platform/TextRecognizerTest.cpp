// Text recognition with the real engine over pictures the test draws itself, and the steps around
// the engine (cleaning, reading order, box conversion, preparation) on their own.

#include "core/MarkerSnap.h"
#include "platform/linux/TesseractRecognizer.h"
#include "support/TextFixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>

using namespace brixol;

namespace {

Recognition recognizeNow(TextRecognizer& recognizer, const QImage& image)
{
    QObject owner;
    std::optional<Recognition> result;
    recognizer.recognize(image, &owner, [&](Recognition r) { result = std::move(r); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 60000));
    return result.value_or(Recognition{});
}

std::string describe(const Recognition& r)
{
    std::string out;
    for (const RecognizedLine& l : r.lines) {
        out += "line " +
               QString("%1,%2 %3x%4").arg(l.box.x).arg(l.box.y).arg(l.box.width).arg(l.box.height).toStdString() + ":";
        for (const RecognizedWord& w : l.words)
            out += " [" + w.text.toStdString() + " " +
                   QString("x%1 w%2 c%3")
                       .arg(w.box.x, 0, 'f', 3)
                       .arg(w.box.width, 0, 'f', 3)
                       .arg(w.confidence, 0, 'f', 0)
                       .toStdString() +
                   "]";
        out += "\n";
    }
    return out;
}

// The lines top first, joined the way the clipboard gets them.
QString joined(const Recognition& r)
{
    std::vector<RecognizedLine> lines = r.lines;
    std::stable_sort(lines.begin(), lines.end(),
                     [](const RecognizedLine& a, const RecognizedLine& b) { return a.box.midY() > b.box.midY(); });
    QStringList texts;
    for (const RecognizedLine& l : lines)
        texts << l.text;
    return texts.join('\n');
}

TesseractRecognizer& engine()
{
    static TesseractRecognizer recognizer;
    return recognizer;
}

struct Fixture {
    const char* name;
    QStringList lines;
    int size;
    bool darkOnLight;
};

const QString arabic = QString::fromUtf8("مرحبا بكم في العرض");
const QString arabic2 = QString::fromUtf8("النص العربي واضح جدا");
const QString english = QStringLiteral("The quick brown fox jumps");
const QString mixed = QString::fromUtf8("افتح ملف Hello World الآن");

void PrintTo(const Fixture& f, std::ostream* os)
{
    *os << f.name;
}

class RecognizerFixtures : public ::testing::TestWithParam<Fixture> {};

TEST_P(RecognizerFixtures, readsTheExactText)
{
    if (TesseractRecognizer::tessdataDir().isEmpty())
        GTEST_SKIP() << "no recognition data installed";
    const Fixture& f = GetParam();
    const QImage image = f.darkOnLight ? fixtures::renderLines(f.lines, f.size, Qt::black, Qt::white)
                                       : fixtures::renderLines(f.lines, f.size, QColor(0xf0f0f0), QColor(0x20242c));
    const Recognition r = recognizeNow(engine(), image);
    EXPECT_FALSE(r.error.has_value());
    QStringList expected;
    for (const QString& l : f.lines)
        expected << l.simplified();
    EXPECT_EQ(joined(r), expected.join('\n')) << f.name << "\n" << describe(r);
    if (qEnvironmentVariableIsSet("BRIXOL_OCR_REPORT"))
        std::cerr << "fixture " << f.name << "\n" << describe(r);
}

const QString arabic3 = QString::fromUtf8("شاشة العرض تعمل الآن");
const QString english2 = QStringLiteral("Copy the text of a slide");
const QString mixed2 = QString::fromUtf8("نسخ النص من Google Chrome بسرعة");

INSTANTIATE_TEST_SUITE_P(
    Table, RecognizerFixtures,
    ::testing::Values(Fixture{"arabic14", {arabic}, 14, true}, Fixture{"arabic16", {arabic3}, 16, true},
                      Fixture{"arabic18", {arabic}, 18, true}, Fixture{"arabic20", {arabic2}, 20, true},
                      Fixture{"arabic24", {arabic}, 24, true}, Fixture{"arabic28", {arabic3}, 28, true},
                      Fixture{"arabic34", {arabic}, 34, true}, Fixture{"arabic38", {arabic2}, 38, true},
                      Fixture{"arabic40", {arabic}, 40, true}, Fixture{"arabic44", {arabic3}, 44, true},
                      Fixture{"arabic48", {arabic}, 48, true}, Fixture{"arabic48b", {arabic2}, 48, true},
                      Fixture{"arabic16light", {arabic2}, 16, false}, Fixture{"arabic24light", {arabic}, 24, false},
                      Fixture{"arabic36light", {arabic3}, 36, false}, Fixture{"arabic48light", {arabic}, 48, false},
                      Fixture{"english14", {english}, 14, true}, Fixture{"english16", {english2}, 16, true},
                      Fixture{"english24", {english}, 24, true}, Fixture{"english34", {english2}, 34, true},
                      Fixture{"english48", {english}, 48, true}, Fixture{"english14light", {english2}, 14, false},
                      Fixture{"english18light", {english}, 18, false}, Fixture{"english44light", {english2}, 44, false},
                      Fixture{"mixed14", {mixed}, 14, true}, Fixture{"mixed18", {mixed}, 18, true},
                      Fixture{"mixed24", {mixed}, 24, true}, Fixture{"mixed30", {mixed2}, 30, true},
                      Fixture{"mixed40", {mixed}, 40, true}, Fixture{"mixed48", {mixed2}, 48, true},
                      Fixture{"mixed20light", {mixed2}, 20, false}, Fixture{"mixed24light", {mixed}, 24, false},
                      Fixture{"mixed44light", {mixed}, 44, false},
                      Fixture{"twoLinesArabic", {arabic, arabic2}, 24, true},
                      Fixture{"englishThenArabic", {english, arabic}, 20, true},
                      Fixture{"twoLinesLight", {english, mixed}, 28, false}, Fixture{"english8", {english}, 8, true},
                      Fixture{"english10", {english}, 10, true}, Fixture{"english12", {english2}, 12, true},
                      Fixture{"mixed10", {mixed}, 10, true}, Fixture{"mixed12", {mixed2}, 12, true},
                      Fixture{"arabic64", {arabic}, 64, true}, Fixture{"arabic96", {arabic3}, 96, true},
                      Fixture{"threeLinesSmall", {arabic3, english2, mixed2}, 16, true}),
    [](const ::testing::TestParamInfo<Fixture>& p) { return std::string(p.param.name); });

} // namespace

namespace {

// A picture without text: soft gradients, discs, bars and a photo-like grain.
QImage picture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x4a90d9));
    sky.setColorAt(1, QColor(0xf4e1c1));
    p.fillRect(image.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xffd166));
    p.drawEllipse(QPointF(size.width() * 0.8, size.height() * 0.3), 40, 40);
    p.setBrush(QColor(0x2d6a4f));
    QPolygonF hills;
    hills << QPointF(0, size.height());
    for (int x = 0; x <= size.width(); x += 20)
        hills << QPointF(x, size.height() * 0.7 + 25 * std::sin(x / 37.0));
    hills << QPointF(size.width(), size.height());
    p.drawPolygon(hills);
    p.setBrush(QColor(0x1b1b1b));
    for (int i = 0; i < 6; ++i)
        p.drawRect(QRectF(40 + i * 30, size.height() * 0.5, 8, size.height() * 0.25));
    p.end();
    quint32 seed = 7;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int n = int(seed >> 28) - 8;
            const QColor c(row[x]);
            row[x] = qRgb(std::clamp(c.red() + n, 0, 255), std::clamp(c.green() + n, 0, 255),
                          std::clamp(c.blue() + n, 0, 255));
        }
    }
    return image;
}

TEST(Recognizer, ABlankImageOrAPictureWithoutTextReadsNothing)
{
    if (TesseractRecognizer::tessdataDir().isEmpty())
        GTEST_SKIP() << "no recognition data installed";
    for (QColor paper : {QColor(Qt::white), QColor(0x20242c)}) {
        QImage blank(640, 200, QImage::Format_RGB32);
        blank.fill(paper);
        const Recognition r = recognizeNow(engine(), blank);
        EXPECT_TRUE(r.lines.empty()) << describe(r);
        EXPECT_FALSE(r.error.has_value());
    }
    const Recognition r = recognizeNow(engine(), picture({640, 360}));
    EXPECT_TRUE(r.lines.empty()) << describe(r);
}

TEST(Recognizer, WordBoxesCoverTheirWordsInTheNormalisedPicture)
{
    if (TesseractRecognizer::tessdataDir().isEmpty())
        GTEST_SKIP() << "no recognition data installed";
    // Three English words at known places.
    QImage image(600, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(fixtures::fontFor(28));
    p.setPen(Qt::black);
    const QStringList words{"alpha", "bravo", "charlie"};
    std::vector<QRectF> drawn;
    double x = 40;
    for (const QString& w : words) {
        const QRectF box = p.boundingRect(QRectF(x, 40, 400, 50), Qt::AlignLeft | Qt::AlignTop, w);
        p.drawText(box, Qt::AlignLeft | Qt::AlignTop, w);
        drawn.push_back(box);
        x = box.right() + 30;
    }
    p.end();
    const Recognition r = recognizeNow(engine(), image);
    ASSERT_EQ(r.lines.size(), 1u) << describe(r);
    ASSERT_EQ(r.lines[0].words.size(), 3u) << describe(r);
    for (int i = 0; i < 3; ++i) {
        const RecognizedWord& w = r.lines[0].words[std::size_t(i)];
        EXPECT_EQ(w.text, words[i]);
        // Back in pixels with y down; within a few pixels of the drawn advance box.
        const double left = w.box.x * 600, right = (w.box.x + w.box.width) * 600;
        const double top = (1 - w.box.maxY()) * 120, bottom = (1 - w.box.y) * 120;
        EXPECT_NEAR(left, drawn[std::size_t(i)].left(), 4) << i;
        EXPECT_NEAR(right, drawn[std::size_t(i)].right(), 4) << i;
        EXPECT_GT(top, drawn[std::size_t(i)].top() - 2) << i;
        EXPECT_LT(bottom, drawn[std::size_t(i)].bottom() + 2) << i;
    }
}

TEST(Recognizer, AMarkerStrokeOverARenderedLineCoversItsWordBoxes)
{
    if (TesseractRecognizer::tessdataDir().isEmpty())
        GTEST_SKIP() << "no recognition data installed";
    // The line drawn as a screen would show it; its picture stands for the area around a stroke,
    // one pixel a point, y up in the area.
    const QStringList words{"alpha", "bravo", "charlie", "delta", "echo"};
    const int px = 30, margin = 40;
    QImage image(900, 140, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    const QFont font = fixtures::fontFor(px);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QPointF(margin, 85), words.join(' '));
    p.end();
    const QFontMetricsF fm(font);
    std::vector<std::pair<double, double>> spans;
    double x = margin;
    for (const QString& w : words) {
        spans.push_back({x, x + fm.horizontalAdvance(w)});
        x += fm.horizontalAdvance(w + ' ');
    }
    const Rect area{0, 0, 900, 140};
    const double midY = 140 - (85 - fm.ascent() / 3);
    const Recognition r = recognizeNow(engine(), image);
    std::vector<TextLineBoxes> lines;
    for (const RecognizedLine& l : r.lines) {
        TextLineBoxes b{l.box, {}};
        for (const RecognizedWord& w : l.words)
            b.words.push_back(w.box);
        lines.push_back(b);
    }
    // From the middle of "delta" back to the middle of "bravo".
    const double from = (spans[3].first + spans[3].second) / 2, to = (spans[1].first + spans[1].second) / 2;
    const MarkerSnap s = markerSnap::snap({{from, midY}, {(from + to) / 2, midY + 2}, {to, midY}}, area, lines);
    ASSERT_EQ(s.rects.size(), 1u) << describe(r);
    EXPECT_TRUE(s.fromRight);
    EXPECT_NEAR(s.rects[0].minX(), spans[1].first, 4) << describe(r);
    EXPECT_NEAR(s.rects[0].maxX(), spans[3].second, 4) << describe(r);
    EXPECT_LT(s.rects[0].minY(), 140 - 85) << "down to the baseline";
    EXPECT_GT(s.rects[0].maxY(), 140 - 85 + fm.capHeight() * 0.9) << "up over the letters";
}

TEST(Recognizer, AFileThatIsNotAPictureIsAnError)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.png");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture at all");
    f.close();
    QObject owner;
    std::optional<Recognition> result;
    engine().recognizeFile(path, &owner, [&](Recognition r) { result = std::move(r); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 60000));
    EXPECT_TRUE(result->notAnImage);
    EXPECT_TRUE(result->lines.empty());
}

TEST(Recognizer, AResultForAnOwnerThatIsGoneIsNotDelivered)
{
    auto owner = std::make_unique<QObject>();
    bool called = false;
    engine().recognize(fixtures::renderLines({"gone"}, 24, Qt::black, Qt::white), owner.get(),
                       [&](Recognition) { called = true; });
    owner.reset();
    // A later job of a live owner comes back; the earlier one never does.
    const Recognition r = recognizeNow(engine(), fixtures::renderLines({"here"}, 24, Qt::black, Qt::white));
    EXPECT_FALSE(called);
}

// ---- The steps around the engine ----

RecognizedWord word(const char* text, double x)
{
    return {QString::fromUtf8(text), {x, 0.4, 0.08, 0.2}, 90};
}

QString order(std::vector<RecognizedWord> words)
{
    QStringList out;
    for (const RecognizedWord& w : TesseractRecognizer::readingOrder(std::move(words)))
        out << w.text;
    return out.join(' ');
}

TEST(RecognizerSteps, ReadingOrderFollowsTheLinesDirection)
{
    // Given in any order; placed left to right by x.
    EXPECT_EQ(order({word("world", 0.3), word("hello", 0.1)}), "hello world");
    EXPECT_EQ(order({word("بكم", 0.3), word("مرحبا", 0.5), word("العرض", 0.1)}), QString::fromUtf8("مرحبا بكم العرض"));
    // Two English words inside an Arabic line keep their own order.
    EXPECT_EQ(order({word("الآن", 0.1), word("Hello", 0.2), word("World", 0.3), word("ملف", 0.5), word("افتح", 0.7)}),
              QString::fromUtf8("افتح ملف Hello World الآن"));
    // An Arabic run inside an English line is read right to left.
    EXPECT_EQ(order({word("Open", 0.1), word("النص", 0.4), word("نسخ", 0.5), word("right", 0.7), word("now", 0.8)}),
              QString::fromUtf8("Open نسخ النص right now"));
    // As many Arabic words as Latin ones: the program's own language leads, read from the right.
    EXPECT_EQ(order({word("Open", 0.1), word("النص", 0.4), word("نسخ", 0.5), word("now", 0.7)}),
              QString::fromUtf8("now نسخ النص Open"));
    // Numbers go with the line.
    EXPECT_EQ(order({word("2026", 0.1), word("عام", 0.3)}), QString::fromUtf8("عام 2026"));
}

TEST(RecognizerSteps, CleaningDropsMarksNoiseAndEmptyLines)
{
    EXPECT_EQ(TesseractRecognizer::clean(QString::fromUtf8("\u200Fمرحبا\u200E\u202B\u202C \n")),
              QString::fromUtf8("مرحبا"));
    using Raw = TesseractRecognizer::RawLine;
    const std::vector<Raw> raw{
        {QRect(0, 0, 100, 20), {{"\u200E\n", QRect(0, 0, 10, 20), 95}, {"noise", QRect(20, 0, 10, 20), 20}}},
        {QRect(0, 50, 100, 20), {{"kept", QRect(0, 50, 40, 20), 90}, {"x", QRect(60, 50, 10, 20), 10}}},
        // Each word passes the floor, but together they look like a picture read as letters.
        {QRect(0, 80, 100, 20), {{"ll", QRect(0, 80, 40, 20), 63}, {"al", QRect(60, 80, 10, 20), 66}}}};
    const auto lines = TesseractRecognizer::assemble(raw, QSize(200, 100));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "kept");
    EXPECT_NEAR(lines[0].box.y, 0.3, 1e-9);
    EXPECT_NEAR(lines[0].box.height, 0.2, 1e-9);
    EXPECT_NEAR(lines[0].box.width, 0.5, 1e-9);
}

TEST(RecognizerSteps, PixelBoxesBecomeNormalisedWithTheOriginAtTheBottomLeft)
{
    struct Case {
        QRect px;
        QSize size;
        Rect expected;
    };
    for (const Case& c : {Case{QRect(0, 0, 100, 50), QSize(100, 50), Rect{0, 0, 1, 1}},
                          Case{QRect(10, 5, 30, 10), QSize(100, 50), Rect{0.1, 0.7, 0.3, 0.2}},
                          // An upscaled picture: the same box at three times the size.
                          Case{QRect(30, 15, 90, 30), QSize(300, 150), Rect{0.1, 0.7, 0.3, 0.2}}}) {
        const Rect r = TesseractRecognizer::normalised(c.px, c.size);
        EXPECT_NEAR(r.x, c.expected.x, 1e-9);
        EXPECT_NEAR(r.y, c.expected.y, 1e-9);
        EXPECT_NEAR(r.width, c.expected.width, 1e-9);
        EXPECT_NEAR(r.height, c.expected.height, 1e-9);
    }
}

TEST(RecognizerSteps, AWordBoxOverTheWholeLineKeepsTheStretchTheOthersLeave)
{
    std::vector<TesseractRecognizer::RawWord> words{
        {"a", QRect(300, 0, 100, 20), 90}, {"b", QRect(180, 0, 80, 20), 90}, {"c", QRect(0, 0, 400, 20), 90}};
    TesseractRecognizer::repairWordBoxes(words);
    EXPECT_EQ(words[0].px, QRect(300, 0, 100, 20));
    EXPECT_EQ(words[1].px, QRect(180, 0, 80, 20));
    EXPECT_EQ(words[2].px, QRect(0, 0, 180, 20));
}

TEST(RecognizerSteps, LightTextOnDarkIsInvertedAndEachLineScaledToTheTargetHeight)
{
    bool inverted = false;
    const QImage light =
        TesseractRecognizer::darkOnLight(fixtures::renderLines({"Scale me"}, 10, Qt::white, Qt::black), &inverted);
    EXPECT_TRUE(inverted);
    EXPECT_EQ(light.format(), QImage::Format_Grayscale8);
    EXPECT_GT(qGray(light.pixel(0, 0)), 200) << "the background is light";
    TesseractRecognizer::darkOnLight(fixtures::renderLines({"Scale me"}, 10, Qt::black, Qt::white), &inverted);
    EXPECT_FALSE(inverted);
    // White text on a mid blue slide reads as dark on light too.
    TesseractRecognizer::darkOnLight(fixtures::renderLines({"Scale me"}, 24, Qt::white, QColor(0x2a5db0)), &inverted);
    EXPECT_TRUE(inverted);

    for (int px : {7, 18, 80}) {
        const QImage grey =
            TesseractRecognizer::darkOnLight(fixtures::renderLines({"Scale me"}, px, Qt::black, Qt::white));
        const auto lines = TesseractRecognizer::findLines(grey);
        ASSERT_EQ(lines.size(), 1u) << px;
        const auto prepared = TesseractRecognizer::prepareLine(lines[0].image);
        if (lines[0].image.height() < TesseractRecognizer::smallLineHeight)
            EXPECT_EQ(prepared.scale, TesseractRecognizer::maxScale) << "the smallest print as large as it goes";
        else
            EXPECT_NEAR(lines[0].image.height() * prepared.scale, TesseractRecognizer::targetLineHeight, 1) << px;
        EXPECT_EQ(prepared.image.format(), QImage::Format_Grayscale8);
        EXPECT_GT(qGray(prepared.image.pixel(0, 0)), 200) << "a border of paper";
    }
}

// Where lines are found: `lines` drawn at `spacing` times the face's own line height, the
// expected boxes known from the drawing.
struct LineCase {
    const char* name;
    QStringList lines;
    const char* family;
    int px;
    double spacing;
    // The lines' ink touches: each line is still found, in its place, but where a descender meets
    // the ascender below, which of the two lines a row belongs to is a guess.
    bool touching = false;
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

class LineFinding : public ::testing::TestWithParam<LineCase> {};

// The case drawn: the picture of all its lines, and each line's ink drawn alone.
struct DrawnLines {
    QImage image;
    std::vector<QImage> alone;
    std::vector<QRect> inks;
};

DrawnLines draw(const LineCase& c)
{
    QFont font(c.family);
    font.setPixelSize(c.px);
    const QFontMetricsF fm(font);
    const double step = fm.lineSpacing() * c.spacing;
    DrawnLines out;
    out.image =
        QImage(int(fm.horizontalAdvance(c.lines.join("")) + 40), int(step * c.lines.size() + 40), QImage::Format_RGB32);
    out.image.fill(Qt::white);
    QPainter p(&out.image);
    p.setFont(font);
    p.setPen(Qt::black);
    for (int i = 0; i < c.lines.size(); ++i) {
        const QRectF box(20, 20 + i * step, out.image.width() - 40, step);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setTextDirection(fixtures::isArabicText(c.lines[i]) ? Qt::RightToLeft : Qt::LeftToRight);
        p.drawText(box, c.lines[i], option);
        QImage alone(out.image.size(), QImage::Format_RGB32);
        alone.fill(Qt::white);
        QPainter a(&alone);
        a.setFont(font);
        a.setPen(Qt::black);
        a.drawText(box, c.lines[i], option);
        a.end();
        QRect ink;
        for (int y = 0; y < alone.height(); ++y)
            for (int x = 0; x < alone.width(); ++x)
                if (qGray(alone.pixel(x, y)) < 128)
                    ink |= QRect(x, y, 1, 1);
        out.alone.push_back(alone);
        out.inks.push_back(ink);
    }
    p.end();
    return out;
}

TEST_P(LineFinding, EveryLineIsFoundWholeAndAlone)
{
    const LineCase& c = GetParam();
    const DrawnLines drawn = draw(c);
    const std::vector<QRect>& inks = drawn.inks;
    const auto found = TesseractRecognizer::findLines(TesseractRecognizer::darkOnLight(drawn.image));
    ASSERT_EQ(found.size(), std::size_t(c.lines.size())) << c.name;
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (c.touching) {
            EXPECT_GT(found[i].px.center().y(), inks[i].top()) << c.name << " line " << i;
            EXPECT_LT(found[i].px.center().y(), inks[i].bottom()) << c.name << " line " << i;
            EXPECT_GE(found[i].px.width(), inks[i].width() - 2) << c.name << " line " << i;
            continue;
        }
        // Dots, marks, ascenders and descenders are inside, within the antialiasing.
        EXPECT_TRUE(found[i].px.adjusted(-1, -1, 1, 1).contains(inks[i])) << c.name << " line " << i;
        EXPECT_TRUE(inks[i].adjusted(-2, -2, 2, 2).contains(found[i].px)) << c.name << " line " << i;
    }
}

// What the engine is given of each line: its own letters with every dot and mark, and nothing of
// the lines around it. A hamza or a dot handed to the next line changes a word in both (الأسبوع
// read as الاسبوع, الربع as الريع).
TEST_P(LineFinding, EachLinesPictureHoldsItsOwnMarksAndNoOtherInk)
{
    const LineCase& c = GetParam();
    if (c.touching)
        GTEST_SKIP() << "a shape over two lines is shared between them";
    const DrawnLines drawn = draw(c);
    const auto found = TesseractRecognizer::findLines(TesseractRecognizer::darkOnLight(drawn.image));
    ASSERT_EQ(found.size(), std::size_t(c.lines.size())) << c.name;
    for (std::size_t i = 0; i < found.size(); ++i) {
        int missing = 0, foreign = 0;
        const QRect box = found[i].px;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const bool seen = qGray(found[i].image.pixel(x - box.left(), y - box.top())) < 128;
                const bool own = qGray(drawn.alone[i].pixel(x, y)) < 100;
                bool other = false;
                for (std::size_t j = 0; j < found.size(); ++j)
                    other = other || (j != i && qGray(drawn.alone[j].pixel(x, y)) < 100);
                missing += own && !seen ? 1 : 0;
                foreign += other && !own && seen ? 1 : 0;
            }
        EXPECT_EQ(missing, 0) << c.name << " line " << i << ": its own ink left out";
        EXPECT_EQ(foreign, 0) << c.name << " line " << i << ": another line's ink kept";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LineFinding,
    ::testing::Values(
        // Dots below the first line and above the second lie in the rows between them.
        LineCase{"arabicDejaVuTight",
                 {QString::fromUtf8("بيت يبني بنيان"), QString::fromUtf8("ثقافة تثق بتفتيش")},
                 "DejaVu Sans",
                 26,
                 1.0},
        // Four lines of a label at 16 px: the descenders of one and the ascenders of the next
        // share rows.
        LineCase{"arabicDejaVu16FourLines",
                 {QString::fromUtf8("شاشة العرض تعمل الآن"), QString::fromUtf8("افتح الملف ثم اضغط على زر الحفظ"),
                  QString::fromUtf8("يبدأ الاجتماع في الساعة العاشرة"),
                  QString::fromUtf8("نتائج الربع الثالث أفضل من المتوقع")},
                 "DejaVu Sans",
                 16,
                 1.0,
                 true},
        // As a label shows it at 48 px: the hamza over the alef of الأسبوع lies nearer the
        // middle of the line above than of its own.
        LineCase{"arabicDejaVu48Hamza",
                 {QString::fromUtf8("تحميل البيانات من الخادم"), QString::fromUtf8("قائمة المهام لهذا الأسبوع"),
                  QString::fromUtf8("يبدأ الاجتماع في الساعة")},
                 "DejaVu Sans",
                 48,
                 1.0},
        LineCase{"arabicNotoSans",
                 {QString::fromUtf8("مرحبا بكم اليوم"), QString::fromUtf8("سنتحدث عن خمس دقائق"),
                  QString::fromUtf8("في جنين بيت جميل")},
                 "Noto Sans Arabic",
                 26,
                 1.0},
        LineCase{"arabicNaskhMarks",
                 {QString::fromUtf8("كَتَبَ الطِّفْلُ"), QString::fromUtf8("قُرْبَ البَيْتِ")},
                 "Noto Naskh Arabic",
                 30,
                 1.0},
        LineCase{"englishDescenders", {"gypsy jig quay", "Tall Hold Kept", "jumping yogi"}, "DejaVu Sans", 16, 1.0},
        LineCase{"englishSmall", {"line with more words here.", "Second line"}, "DejaVu Sans", 10, 1.0},
        LineCase{"mixedSizesNotSplit", {QString::fromUtf8("بيت ثابت Insight")}, "DejaVu Sans", 48, 1.0}),
    [](const ::testing::TestParamInfo<LineCase>& p) { return std::string(p.param.name); });

TEST(RecognizerSteps, AFrameAroundTextIsNoLineAndItsInkIsCleared)
{
    QImage image(420, 160, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 2));
    p.drawRoundedRect(QRectF(10, 10, 400, 140), 8, 8);
    QFont font("DejaVu Sans");
    font.setPixelSize(22);
    p.setFont(font);
    p.drawText(QPointF(40, 60), "First line inside");
    p.drawText(QPointF(40, 110), "Second line too");
    p.end();
    const auto found = TesseractRecognizer::findLines(TesseractRecognizer::darkOnLight(image));
    ASSERT_EQ(found.size(), 2u);
    for (const auto& line : found) {
        EXPECT_LT(line.px.height(), 40);
        EXPECT_GT(line.px.left(), 30);
    }
}

} // namespace
