#include "prompter/PrompterReader.h"

#include "core/ArabicScript.h"
#include "prompter/PrompterModel.h"
#include "settings/Font_.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QtQml>

#include <algorithm>

namespace brixol {

PrompterReader::PrompterReader(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    stepTimer_.setSingleShot(true);
    stepTimer_.setInterval(0);
    connect(&stepTimer_, &QTimer::timeout, this, [this] { step(stepBudgetMs); });
    relayout();
}

PrompterReader::~PrompterReader() = default;

void PrompterReader::registerType()
{
    static const bool once = [] {
        qmlRegisterType<PrompterReader>("Brixol.Prompter", 1, 0, "PrompterReader");
        qmlRegisterUncreatableType<PrompterModel>("Brixol.Prompter", 1, 0, "PrompterModel", "made by the controller");
        return true;
    }();
    (void)once;
}

QString PrompterReader::shown() const
{
    return text_.isEmpty() ? QString::fromUtf8(placeholder) : text_;
}

void PrompterReader::setText(const QString& t)
{
    if (t == text_)
        return;
    const QString before = shown();
    text_ = t;
    const bool rtl = text_.isEmpty() || isArabicScript(text_);
    if (rtl != rtl_) {
        rtl_ = rtl;
        relayout();
    } else {
        splice(before, shown());
        step(stepBudgetMs);
    }
    emit textChanged();
}

void PrompterReader::setLive(bool on)
{
    if (on == live_)
        return;
    live_ = on;
    if (live_)
        step(stepBudgetMs);
    else
        stepTimer_.stop();
    emit liveChanged();
}

void PrompterReader::setFontSize(double s)
{
    if (s == size_ || !(s > 0))
        return;
    size_ = s;
    relayout();
    emit fontSizeChanged();
}

void PrompterReader::setOffset(double o)
{
    if (o == offset_)
        return;
    offset_ = o;
    // Blocks coming into view go first.
    if (pending_ > 0)
        schedule();
    update();
    emit offsetChanged();
}

void PrompterReader::setModel(PrompterModel* m)
{
    if (m == model_)
        return;
    model_ = m;
    report();
    emit modelChanged();
}

bool PrompterReader::rightToLeft() const
{
    return rtl_;
}

Qt::LayoutDirection PrompterReader::textDirection() const
{
    for (const Block& b : blocks_)
        if (b.layout)
            return b.layout->textOption().textDirection();
    return rtl_ ? Qt::RightToLeft : Qt::LeftToRight;
}

double PrompterReader::cursorX(int position) const
{
    if (blocks_.empty() || !blocks_.front().layout || blocks_.front().lines == 0)
        return 0;
    return sideInset + blocks_.front().layout->lineAt(0).cursorToX(position);
}

QStringList PrompterReader::lineTexts() const
{
    QStringList out;
    for (const Block& b : blocks_) {
        for (int l = 0; b.layout && l < b.lines; ++l) {
            const QTextLine line = b.layout->lineAt(l);
            out << b.layout->text().mid(line.textStart(), line.textLength());
        }
    }
    return out;
}

void PrompterReader::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        relayout();
}

void PrompterReader::relayout()
{
    lineHeight_ = QFontMetricsF(Font_::head(size_)).height();
    blocks_.clear();
    split(0, shown().size(), blocks_);
    pending_ = blocks_.size();
    measure();
    step(stepBudgetMs);
    update();
}

// The shown text's paragraphs between `from` (a line's start) and `to` (a paragraph's end), as
// blocks not laid out yet.
void PrompterReader::split(qsizetype from, qsizetype to, std::vector<Block>& out) const
{
    const QString text = shown();
    qsizetype start = from;
    for (;;) {
        const qsizetype feed = text.indexOf(QChar('\n'), start);
        if (feed < 0 || feed >= to) {
            out.push_back(Block{start, to, nullptr, 0, 0});
            return;
        }
        out.push_back(Block{start, feed, nullptr, 0, 0});
        start = feed + 1;
    }
}

// Only the paragraphs an edit touched are laid out again; the blocks after them keep their
// layout and move by the change in length.
void PrompterReader::splice(const QString& before, const QString& after)
{
    const qsizetype n0 = before.size();
    const qsizetype n1 = after.size();
    const qsizetype common = std::min(n0, n1);
    const qsizetype pre =
        std::mismatch(before.cbegin(), before.cbegin() + common, after.cbegin()).first - before.cbegin();
    const qsizetype suf =
        std::mismatch(before.crbegin(), before.crbegin() + (common - pre), after.crbegin()).first - before.crbegin();
    const qsizetype delta = n1 - n0;

    // The block the change starts in; one block earlier when that block continues a paragraph,
    // since the line before it may now break elsewhere.
    auto at =
        std::upper_bound(blocks_.begin(), blocks_.end(), pre, [](qsizetype p, const Block& b) { return p < b.start; });
    std::size_t first = at == blocks_.begin() ? 0 : std::size_t(at - blocks_.begin()) - 1;
    if (first > 0 && before.at(blocks_[first].start - 1) != QChar('\n'))
        --first;
    const qsizetype from = blocks_.empty() ? 0 : blocks_[first].start;
    // The end of the paragraph the change ends in.
    qsizetype to = before.indexOf(QChar('\n'), n0 - suf);
    if (to < 0)
        to = n0;
    std::size_t last = first;
    while (last < blocks_.size() && blocks_[last].end <= to)
        ++last;

    std::vector<Block> fresh;
    split(from, to + delta, fresh);
    for (std::size_t i = first; i < last; ++i)
        if (!blocks_[i].layout)
            --pending_;
    pending_ += fresh.size();
    for (std::size_t i = last; i < blocks_.size(); ++i) {
        blocks_[i].start += delta;
        blocks_[i].end += delta;
    }
    blocks_.erase(blocks_.begin() + std::ptrdiff_t(first), blocks_.begin() + std::ptrdiff_t(last));
    blocks_.insert(blocks_.begin() + std::ptrdiff_t(first), std::make_move_iterator(fresh.begin()),
                   std::make_move_iterator(fresh.end()));
    measure();
}

void PrompterReader::layOut(std::size_t index)
{
    const QString text = shown();
    const qsizetype start = blocks_[index].start;
    const qsizetype end = blocks_[index].end;
    const bool cut = end - start > blockLength;
    const QString piece = text.mid(start, cut ? blockLength : end - start);

    auto layout = std::make_unique<QTextLayout>(piece, Font_::head(size_));
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(hasLongRun(piece, longestWord) ? QTextOption::WrapAnywhere
                                                      : QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(rtl_ ? Qt::RightToLeft : Qt::LeftToRight);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    const double width = std::max(1.0, double(this->width()) - 2 * sideInset);
    const double spacing = 0.4 * size_;
    int count = 0;
    double y = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(width);
        if (count > 0)
            y += spacing;
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++count;
    }
    layout->endLayout();

    int lines = count;
    if (cut) {
        // The block's last line may be cut short by the block's end: the next block starts there.
        qsizetype next = start + piece.size();
        if (count > 1) {
            lines = count - 1;
            next = start + layout->lineAt(lines).textStart();
        }
        blocks_.insert(blocks_.begin() + std::ptrdiff_t(index) + 1, Block{next, end, nullptr, 0, 0});
        ++pending_;
        blocks_[index].end = next;
    }
    Block& b = blocks_[index];
    if (lines > 0) {
        const QTextLine lastLine = layout->lineAt(lines - 1);
        b.height = lastLine.y() + lastLine.height();
        lineHeight_ = layout->lineAt(0).height();
    }
    b.layout = std::move(layout);
    b.lines = lines;
    --pending_;
}

// Lays out blocks for about `budgetMs`: first those in view, then from the top.
void PrompterReader::step(int budgetMs)
{
    if (!live_ || pending_ == 0) {
        report();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    const double H = height();
    const double top = readingLine * H - 0.6 * size_ - offset_;
    std::size_t i = std::size_t(
        std::max<std::ptrdiff_t>(0, std::upper_bound(tops_.begin(), tops_.end(), -top) - tops_.begin() - 1));
    bool inView = true;
    // At least one block a step, however long the thread waited for a processor meanwhile: a
    // single edited paragraph is then laid out at once.
    bool laidOne = false;
    while (pending_ > 0 && (!laidOne || clock.elapsed() < budgetMs)) {
        if (i >= blocks_.size() || (inView && i < tops_.size() && top + tops_[i] > H)) {
            if (!inView)
                break;
            inView = false;
            i = 0;
            continue;
        }
        if (!blocks_[i].layout) {
            layOut(i);
            laidOne = true;
            if (inView)
                measure(); // what is in view depends on what was measured above it
        }
        ++i;
    }
    measure();
    report();
    update();
    schedule();
}

double PrompterReader::blockHeight(const Block& b, double perChar) const
{
    if (b.layout)
        return b.height;
    // Not laid out yet: as tall as its share of characters.
    const double spacing = 0.4 * size_;
    const double lines = std::max(1.0, std::ceil(double(b.end - b.start) * perChar));
    return lines * lineHeight_ + (lines - 1) * spacing;
}

void PrompterReader::measure()
{
    // Lines per character, from what is laid out; before that from the width and the size.
    qsizetype chars = 0;
    qsizetype lines = 0;
    for (const Block& b : blocks_) {
        if (b.layout && b.end - b.start > 40) {
            chars += b.end - b.start;
            lines += b.lines;
        }
    }
    const double width = std::max(1.0, double(this->width()) - 2 * sideInset);
    const double perChar = chars > 0 ? double(lines) / double(chars) : 0.5 * size_ / width;
    const double spacing = 0.4 * size_;
    tops_.resize(blocks_.size());
    double y = 0;
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        if (i > 0)
            y += spacing;
        tops_[i] = y;
        y += blockHeight(blocks_[i], perChar);
    }
    if (y != height_) {
        height_ = y;
        emit contentHeightChanged();
    }
}

void PrompterReader::schedule()
{
    if (live_ && pending_ > 0)
        stepTimer_.start();
}

void PrompterReader::report()
{
    if (model_)
        model_->setContentHeight(height_);
}

void PrompterReader::paint(QPainter* painter)
{
    const QSize size(int(std::ceil(width())), int(std::ceil(height())));
    if (size.isEmpty())
        return;
    // The item's own surface starts clear each frame, so the mask below touches only the text.
    QPainter& p = *painter;
    p.save();
    p.setPen(QColor(255, 255, 255, text_.isEmpty() ? 128 : 255));
    const double H = height();
    const double top = readingLine * H - 0.6 * size_ - offset_;
    // Only the lines that reach into the view are drawn; a block not laid out yet stays blank.
    auto first = std::upper_bound(tops_.begin(), tops_.end(), -top) - tops_.begin();
    for (auto i = std::max<std::ptrdiff_t>(0, first - 1); i < std::ptrdiff_t(blocks_.size()); ++i) {
        const Block& b = blocks_[std::size_t(i)];
        const double y = top + tops_[std::size_t(i)];
        if (y > H)
            break;
        if (!b.layout)
            continue;
        for (int l = 0; l < b.lines; ++l) {
            const QTextLine line = b.layout->lineAt(l);
            if (y + line.y() > H)
                break;
            if (y + line.y() + line.height() >= 0)
                line.draw(&p, QPointF(sideInset, y));
        }
    }

    // The fade: lines come in at the bottom and leave at the top. The mask is made once per size.
    if (mask_.size() != size) {
        mask_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
        mask_.fill(Qt::transparent);
        QPainter m(&mask_);
        QLinearGradient fade(0, 0, 0, H);
        fade.setColorAt(0, Qt::transparent);
        fade.setColorAt(0.2, Qt::black);
        fade.setColorAt(0.8, Qt::black);
        fade.setColorAt(1, Qt::transparent);
        m.fillRect(mask_.rect(), fade);
    }
    // Between the two fades the mask is opaque and changes nothing: only the bands are applied.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    const int band = int(std::ceil(0.2 * H));
    p.drawImage(QPoint(0, 0), mask_, QRect(0, 0, size.width(), band));
    p.drawImage(QPoint(0, size.height() - band), mask_, QRect(0, size.height() - band, size.width(), band));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);

    // The reading-line marks at both edges, pointing inwards.
    const double y = readingLine * H;
    const double w = width();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 89));
    const QPointF left[] = {{10, y - 4.5}, {10, y + 4.5}, {17, y}};
    const QPointF right[] = {{w - 10, y - 4.5}, {w - 10, y + 4.5}, {w - 17, y}};
    p.drawPolygon(left, 3);
    p.drawPolygon(right, 3);
    p.restore();
}

} // namespace brixol
