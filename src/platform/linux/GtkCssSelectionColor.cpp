#include "platform/linux/GtkCssSelectionColor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

namespace brixol {

namespace {

Q_LOGGING_CATEGORY(lcSelection, "brixol.settings")

constexpr const char* valuePrefix = "/* value: ";

struct Span {
    qsizetype begin;
    qsizetype end; // past the end mark's line
};

// Where the block lies: none when there is none; broken (begin < 0) when a mark is missing,
// doubled or out of order.
std::optional<Span> findBlock(const QByteArray& css, bool& broken)
{
    broken = false;
    const QByteArray b(GtkCssSelectionColor::beginMark);
    const QByteArray e(GtkCssSelectionColor::endMark);
    const qsizetype begin = css.indexOf(b);
    const qsizetype end = css.indexOf(e);
    if (begin < 0 && end < 0)
        return std::nullopt;
    if (begin < 0 || end < 0 || end < begin || css.indexOf(b, begin + 1) >= 0 || css.indexOf(e, end + 1) >= 0) {
        broken = true;
        return std::nullopt;
    }
    qsizetype stop = end + e.size();
    if (stop < css.size() && css[stop] == '\n')
        ++stop;
    return Span{begin, stop};
}

} // namespace

GtkCssSelectionColor::GtkCssSelectionColor(QString configDir) : dir_(std::move(configDir)) {}

QStringList GtkCssSelectionColor::files() const
{
    return {QDir(dir_).filePath("gtk-3.0/gtk.css"), QDir(dir_).filePath("gtk-4.0/gtk.css")};
}

QByteArray GtkCssSelectionColor::blockFor(const QString& value, const QColor& color)
{
    // Selected text stays dark: every colour on offer is a light one.
    QByteArray out;
    out += beginMark;
    out += "\n";
    out += valuePrefix + value.toUtf8() + " */\n";
    out += "selection { background-color: " + color.name(QColor::HexRgb).toLatin1() + "; color: #0b0b0c; }\n";
    out += endMark;
    out += "\n";
    return out;
}

std::optional<QByteArray> GtkCssSelectionColor::replaceBlock(const QByteArray& css, const QByteArray& block)
{
    bool broken = false;
    const std::optional<Span> span = findBlock(css, broken);
    if (broken)
        return std::nullopt;
    if (span)
        return css.left(span->begin) + block + css.mid(span->end);
    if (block.isEmpty())
        return css;
    QByteArray out = css;
    if (!out.isEmpty() && !out.endsWith('\n'))
        out += '\n';
    return out + block;
}

std::optional<QString> GtkCssSelectionColor::valueIn(const QByteArray& css)
{
    bool broken = false;
    const std::optional<Span> span = findBlock(css, broken);
    if (!span)
        return std::nullopt;
    const QByteArray block = css.mid(span->begin, span->end - span->begin);
    const qsizetype at = block.indexOf(valuePrefix);
    if (at < 0)
        return std::nullopt;
    const qsizetype from = at + qsizetype(qstrlen(valuePrefix));
    const qsizetype close = block.indexOf(" */", from);
    if (close < 0)
        return std::nullopt;
    return QString::fromUtf8(block.mid(from, close - from));
}

std::optional<QString> GtkCssSelectionColor::value() const
{
    for (const QString& path : files()) {
        QFile f(path);
        if (!f.exists())
            continue;
        if (!f.open(QIODevice::ReadOnly)) {
            qCWarning(lcSelection) << "cannot read" << path << f.errorString();
            continue;
        }
        if (const std::optional<QString> v = valueIn(f.readAll()))
            return v;
    }
    return std::nullopt;
}

bool GtkCssSelectionColor::setValue(const std::optional<QString>& value, const QColor& color)
{
    const QByteArray block = value ? blockFor(*value, color) : QByteArray();
    bool wroteAll = true;
    for (const QString& path : files()) {
        QFile f(path);
        QByteArray css;
        if (f.exists()) {
            if (!f.open(QIODevice::ReadOnly)) {
                qCWarning(lcSelection) << "left alone: cannot read" << path << f.errorString();
                wroteAll = false;
                continue;
            }
            css = f.readAll();
            f.close();
        } else if (!value) {
            continue; // nothing to remove
        }
        const std::optional<QByteArray> next = replaceBlock(css, block);
        if (!next) {
            qCWarning(lcSelection) << "left alone: its selection colour block is broken:" << path;
            wroteAll = false;
            continue;
        }
        if (*next == css && f.exists())
            continue;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(*next) != next->size() || !out.commit()) {
            qCWarning(lcSelection) << "cannot write" << path << out.errorString();
            wroteAll = false;
        }
    }
    return wroteAll;
}

} // namespace brixol
