// How well text recognition reads screen text, over a sweep of faces, sizes, line counts, colours
// and renderers, for one or more model sets. Each case is a region as a user would drag it: tight
// around the ink, or with a 20 px margin. Text is drawn by Qt (a QLabel; under scripts/xsession
// shown on the screen and grabbed from it) and by pango (pango-view).
//
//   ocr_sweep [--models Arabic+eng,ara+eng,...] [--quick] [--only REGEX] [--dump DIR]
//
// --only keeps the cases whose "script face" matches (e.g. "arabic Amiri"); --dump saves each
// case not read exactly into DIR and prints what was read.
//
// Prints one row per case group and the totals: lines read exactly (after collapsing whitespace),
// lines lost, split or out of order, and the characters' error rate.

#include "RecognizeNow.h"
#include "platform/linux/TesseractRecognizer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

using namespace brixol;

namespace {

const QStringList arabicText{
    "مرحبا بكم في العرض اليوم",           "سنتحدث عن خمس دقائق فقط",
    "النص العربي واضح جدا على الشاشة",    "شاشة العرض تعمل الآن",
    "افتح الملف ثم اضغط على زر الحفظ",    "يبدأ الاجتماع في الساعة العاشرة",
    "نتائج الربع الثالث أفضل من المتوقع", "تحميل البيانات من الخادم",
    "قائمة المهام لهذا الأسبوع",          "شكرا لكم على حسن الاستماع",
    "الخطوة التالية هي مراجعة التصميم",   "تغيير اللغة من الإعدادات",
};
const QStringList englishText{
    "The quick brown fox jumps over the lazy dog",
    "Copy the text of a slide",
    "Quarterly results beat expectations",
    "Open the file and press Save",
    "line with more words here.",
    "Meeting starts at ten o'clock",
    "Next step: review the design",
    "Thank you for listening",
    "Loading data from the server",
    "Settings and preferences",
};
const QStringList mixedText{
    "افتح ملف Hello World الآن", "نسخ النص من Google Chrome بسرعة", "استخدم Python في التحليل",
    "تحديث Linux على الخادم",    "اجتماع Zoom في الساعة العاشرة",   "إعدادات Wi-Fi في النظام",
};

struct Colours {
    const char* name;
    QColor ink, paper;
};
const Colours colours[] = {{"dark", QColor(0x1d1d1f), QColor(0xffffff)},
                           {"light", QColor(0xeeeeee), QColor(0x1e1f24)},
                           {"slide", QColor(0xffffff), QColor(0x2a5db0)},
                           {"warm", QColor(0x3a2a10), QColor(0xf6d8a8)}};

struct Case {
    QString script; // arabic, english, mixed
    QString face;
    int px = 0;
    QString renderer; // qt, pango
    QStringList lines;
    int colours = 0;
    int margin = 0;
    QImage image;
};

// The region around the ink, `margin` pixels wide on each side.
QImage crop(const QImage& image, QColor paper, int margin)
{
    const int paperGrey = qGray(paper.rgb());
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int l = -1, r = -1;
        for (int x = 0; x < image.width(); ++x)
            if (std::abs(qGray(row[x]) - paperGrey) > 60) {
                if (l < 0)
                    l = x;
                r = x;
            }
        if (l >= 0)
            ink |= QRect(l, y, r - l + 1, 1);
    }
    if (ink.isEmpty())
        return image;
    return image.copy(ink.adjusted(-margin, -margin, margin, margin));
}

QImage renderPango(const Case& c, const QDir& dir)
{
    const QString file = dir.filePath("case.png");
    QProcess p;
    p.start("pango-view",
            {"-q", "--pixels", "--font=" + c.face + " " + QString::number(c.px),
             "--foreground=" + colours[c.colours].ink.name(), "--background=" + colours[c.colours].paper.name(),
             "--margin=40", "-o", file, "--text", c.lines.join('\n')});
    p.waitForFinished(30000);
    QImage image(file);
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage renderQt(const Case& c)
{
    QLabel label;
    label.setWindowFlag(Qt::FramelessWindowHint);
    QFont font(c.face);
    font.setPixelSize(c.px);
    label.setFont(font);
    label.setText(c.lines.join('\n'));
    label.setTextFormat(Qt::PlainText);
    label.setContentsMargins(40, 40, 40, 40);
    label.setAutoFillBackground(true);
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, colours[c.colours].ink);
    palette.setColor(QPalette::Window, colours[c.colours].paper);
    label.setPalette(palette);
    label.setLayoutDirection(c.script == "english" ? Qt::LeftToRight : Qt::RightToLeft);
    label.adjustSize();
    if (QGuiApplication::platformName() != "xcb")
        return label.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // On the screen, through the compositor, as a user's drag would find it.
    label.move(0, 0);
    label.show();
    // Until the compositor shows the label's text.
    const int paper = qGray(colours[c.colours].paper.rgb());
    for (int attempt = 0;; ++attempt) {
        QEventLoop wait;
        QTimer::singleShot(50, &wait, &QEventLoop::quit);
        wait.exec();
        const QRect g = label.geometry();
        const QImage shot = QGuiApplication::primaryScreen()
                                ->grabWindow(0, g.x(), g.y(), g.width(), g.height())
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
        bool ink = false;
        for (int y = 0; y < shot.height() && !ink; ++y)
            for (int x = 0; x < shot.width() && !ink; ++x)
                ink = std::abs(qGray(shot.pixel(x, y)) - paper) > 60;
        if (ink && qGray(shot.pixel(2, 2)) == paper)
            return shot;
        if (attempt == 100)
            return label.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
}

int distance(const QString& a, const QString& b)
{
    std::vector<int> row(std::size_t(b.size()) + 1);
    for (std::size_t j = 0; j < row.size(); ++j)
        row[j] = int(j);
    for (int i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= b.size(); ++j) {
            const int up = row[std::size_t(j)];
            row[std::size_t(j)] =
                std::min({up + 1, row[std::size_t(j) - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row.back();
}

struct Score {
    int lines = 0, exact = 0, lost = 0, split = 0, disordered = 0, cases = 0;
    qint64 chars = 0, errors = 0;
    void add(const Score& o)
    {
        lines += o.lines, exact += o.exact, lost += o.lost, split += o.split, disordered += o.disordered;
        cases += o.cases, chars += o.chars, errors += o.errors;
    }
    QString row() const
    {
        return QString("%1 %2/%3 %4% lost %5 split %6 order %7 cer %8%")
            .arg(cases, 4)
            .arg(exact, 4)
            .arg(lines, -4)
            .arg(lines ? 100.0 * exact / lines : 0, 5, 'f', 1)
            .arg(lost, 3)
            .arg(split, 3)
            .arg(disordered, 3)
            .arg(chars ? 100.0 * double(errors) / double(chars) : 0, 5, 'f', 1);
    }
};

Score score(const QStringList& expected, const QStringList& read)
{
    Score s;
    s.cases = 1;
    s.lines = int(expected.size());
    s.lost = std::max(0, int(expected.size() - read.size()));
    s.split = std::max(0, int(read.size() - expected.size()));
    for (int i = 0; i < std::min(expected.size(), read.size()); ++i)
        s.exact += expected[i] == read[i] ? 1 : 0;
    // Each line read goes with the expected line it is closest to; going back up is disorder.
    int last = -1;
    for (const QString& r : read) {
        int best = 0;
        for (int j = 1; j < expected.size(); ++j)
            if (distance(r, expected[j]) < distance(r, expected[best]))
                best = j;
        if (best < last)
            s.disordered = 1;
        last = best;
    }
    s.chars = expected.join('\n').size();
    s.errors = distance(expected.join('\n'), read.join('\n'));
    return s;
}

QStringList readLines(TextRecognizer& recognizer, const QImage& image)
{
    QStringList out;
    for (const RecognizedLine& l : recognizeNow(recognizer, image).lines)
        out << l.text.simplified();
    return out;
}

std::vector<Case> makeCases(bool quick)
{
    const QStringList arabicFaces{"DejaVu Sans", "Noto Sans Arabic", "Noto Naskh Arabic",
                                  "Amiri",       "Noto Kufi Arabic", "KacstOne"};
    const QStringList englishFaces{"DejaVu Sans", "Liberation Serif", "Noto Sans"};
    const QStringList mixedFaces{"DejaVu Sans", "Noto Sans Arabic", "Noto Naskh Arabic"};
    const std::vector<int> arabicSizes{12, 14, 16, 20, 24, 32, 48};
    const std::vector<int> englishSizes{8, 9, 12, 16, 24, 48};
    std::vector<Case> cases;
    int n = 0;
    const auto add = [&](const QString& script, const QStringList& faces, const std::vector<int>& sizes,
                         const QStringList& pool) {
        for (const QString& face : faces)
            for (int px : sizes)
                for (const char* renderer : {"qt", "pango"}) {
                    for (int variant = 0; variant < (quick ? 1 : 2); ++variant) {
                        Case c;
                        c.script = script;
                        c.face = face;
                        c.px = px;
                        c.renderer = renderer;
                        // Line count, colours and margin vary independently of each other and
                        // of the face, size and renderer.
                        const quint32 mix = quint32(n) * 2654435761u;
                        const int count = 1 + int((mix >> 8) % 4);
                        for (int i = 0; i < count; ++i)
                            c.lines << pool[(n * 3 + i) % pool.size()];
                        c.colours = int((mix >> 16) % 4);
                        c.margin = (mix >> 24) % 2 ? 20 : 2;
                        cases.push_back(c);
                        ++n;
                    }
                }
    };
    add("arabic", arabicFaces, arabicSizes, arabicText);
    add("english", englishFaces, englishSizes, englishText);
    add("mixed", mixedFaces, arabicSizes, mixedText);
    return cases;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QApplication app(argc, argv);
    QStringList models{TesseractRecognizer::defaultLanguages};
    bool quick = false;
    QString dump;
    QRegularExpression only;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--models" && i + 1 < args.size())
            models = args[++i].split(',');
        else if (args[i] == "--quick")
            quick = true;
        else if (args[i] == "--dump" && i + 1 < args.size())
            dump = args[++i];
        else if (args[i] == "--only" && i + 1 < args.size())
            only = QRegularExpression(args[++i]);
    }
    if (args.size() == 4 && args[1] == "--lines") {
        // The lines found in a picture, each saved as the engine gets it: FILE OUTDIR.
        const QImage grey = TesseractRecognizer::darkOnLight(QImage(args[2]));
        int i = 0;
        for (const auto& line : TesseractRecognizer::findLines(grey)) {
            std::printf("line %d: %d,%d %dx%d\n", i, line.px.x(), line.px.y(), line.px.width(), line.px.height());
            TesseractRecognizer::prepareLine(line.image).image.save(QString("%1/line%2.png").arg(args[3]).arg(i++));
        }
        return 0;
    }
    if (!dump.isEmpty())
        QDir().mkpath(dump);
    QTemporaryDir dir;
    std::vector<Case> cases = makeCases(quick);
    if (!only.pattern().isEmpty())
        std::erase_if(cases, [&only](const Case& c) { return !only.match(c.script + ' ' + c.face).hasMatch(); });
    for (Case& c : cases) {
        const QImage drawn = c.renderer == "qt" ? renderQt(c) : renderPango(c, QDir(dir.path()));
        c.image = crop(drawn, colours[c.colours].paper, c.margin);
    }
    std::printf("%zu cases, renderer qt from %s\n", cases.size(),
                QGuiApplication::platformName() == "xcb" ? "the screen" : "QWidget::grab");
    for (const QString& model : models) {
        TesseractRecognizer recognizer(model);
        std::map<QString, Score> groups;
        std::map<QString, Score> totals;
        QElapsedTimer timer;
        timer.start();
        int index = 0;
        for (const Case& c : cases) {
            QStringList expected;
            for (const QString& l : c.lines)
                expected << l.simplified();
            const QStringList read = readLines(recognizer, c.image);
            const Score s = score(expected, read);
            const bool small = (c.script == "english" && c.px < 9) || (c.script != "english" && c.px < 14);
            groups[QString("%1 %2 %3px").arg(c.script, -8).arg(c.face, -18).arg(c.px, 2)].add(s);
            groups[QString("%1 renderer %2").arg(c.script, -8).arg(c.renderer)].add(s);
            groups[QString("%1 colours %2").arg(c.script, -8).arg(colours[c.colours].name)].add(s);
            groups[QString("%1 margin %2").arg(c.script, -8).arg(c.margin)].add(s);
            groups[QString("%1 lines %2").arg(c.script, -8).arg(c.lines.size())].add(s);
            totals[small ? "below the goal sizes" : "goal sizes"].add(s);
            totals[QString("%1 %2").arg(c.script, small ? "small" : "goal")].add(s);
            if (!small)
                totals[QString("%1 goal %2").arg(c.script, c.face)].add(s);
            if (!dump.isEmpty() && s.exact < s.lines) {
                c.image.save(QString("%1/%2-%3.png").arg(dump).arg(index).arg(c.script));
                std::printf("MISS %d %s %s %dpx %s %s m%d: %s\n   => %s\n", index, qPrintable(c.script),
                            qPrintable(c.face), c.px, qPrintable(c.renderer), colours[c.colours].name, c.margin,
                            qPrintable(expected.join(" | ")), qPrintable(read.join(" | ")));
            }
            ++index;
        }
        std::printf("\n== %s (%.1f s for %zu cases)\n", qPrintable(model), double(timer.elapsed()) / 1000,
                    cases.size());
        std::printf("%-40s cases exact/lines   lost split order cer\n", "group");
        for (const auto& [name, s] : groups)
            std::printf("%-40s %s\n", qPrintable(name), qPrintable(s.row()));
        for (const auto& [name, s] : totals)
            std::printf("TOTAL %-34s %s\n", qPrintable(name), qPrintable(s.row()));
        std::fflush(stdout);
    }
    return 0;
}
