#include "prompter/PrompterReader.h"

#include "core/ArabicScript.h"
#include "prompter/PrompterModel.h"
#include "settings/Font_.h"

#include <QLinearGradient>
#include <QPainter>
#include <QtQml>

#include <algorithm>

namespace brixol {

PrompterReader::PrompterReader(QQuickItem* parent) : QQuickPaintedItem(parent)
{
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

void PrompterReader::setText(const QString& t)
{
    if (t == text_)
        return;
    text_ = t;
    relayout();
    emit textChanged();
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
    return text_.isEmpty() || isArabicScript(text_);
}

Qt::LayoutDirection PrompterReader::textDirection() const
{
    return layout_->textOption().textDirection();
}

double PrompterReader::cursorX(int position) const
{
    if (layout_->lineCount() == 0)
        return 0;
    return sideInset + layout_->lineAt(0).cursorToX(position);
}

void PrompterReader::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        relayout();
}

void PrompterReader::relayout()
{
    const bool empty = text_.isEmpty();
    QString shown = empty ? QString::fromUtf8(placeholder) : text_;
    // One paragraph for the layout: line feeds become line separators.
    shown.replace(QChar('\n'), QChar::LineSeparator);
    layout_ = std::make_unique<QTextLayout>(shown, Font_::head(size_));
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(rightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout_->setTextOption(option);
    layout_->setCacheEnabled(true);

    const double width = std::max(1.0, double(this->width()) - 2 * sideInset);
    const double spacing = 0.4 * size_;
    lineTops_.clear();
    double y = 0;
    layout_->beginLayout();
    for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
        line.setLineWidth(width);
        if (!lineTops_.empty())
            y += spacing;
        line.setPosition(QPointF(0, y));
        lineTops_.push_back(y);
        y += line.height();
    }
    layout_->endLayout();
    height_ = y;
    report();
    update();
    emit contentHeightChanged();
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
    // Only the lines that reach into the view are drawn.
    auto first = std::upper_bound(lineTops_.begin(), lineTops_.end(), -top) - lineTops_.begin();
    for (auto i = std::max<std::ptrdiff_t>(0, first - 1); i < std::ptrdiff_t(lineTops_.size()); ++i) {
        if (top + lineTops_[std::size_t(i)] > H)
            break;
        layout_->lineAt(int(i)).draw(&p, QPointF(sideInset, top));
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
