#include "box/BoxPanel.h"

#include "box/BoxStore.h"

#include <QCursor>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QQuickItem>
#include <QUrlQuery>

namespace brixol {

namespace {

Q_LOGGING_CATEGORY(lcBoxView, "brixol.box")

void load(QQuickView& view, const QString& title, const QUrl& source, const QVariantMap& properties)
{
    view.setTitle(title);
    view.setInitialProperties(properties);
    view.setSource(source);
    if (view.status() == QQuickView::Error)
        qCWarning(lcBoxView) << title << "did not load:" << view.errors();
}

Size fitting(const QQuickView& view)
{
    const QQuickItem* root = view.rootObject();
    if (!root)
        return {double(view.width()), double(view.height())};
    return {root->implicitWidth(), root->implicitHeight()};
}

QQuickItem* named(const QQuickView& view, const char* name)
{
    QQuickItem* root = view.rootObject();
    return root ? root->findChild<QQuickItem*>(name) : nullptr;
}

// The item's rectangle in the window, in X's y-down logical pixels, where it rests: the cards
// scale and slide while they appear and leave, and their input areas must not follow.
QRect sceneRect(const QQuickItem& item)
{
    QPointF at = item.position();
    for (const QQuickItem* p = item.parentItem(); p; p = p->parentItem())
        at += p->position();
    return QRectF(at, item.size()).toAlignedRect();
}

// The same rectangle in global points with y up, given the window's frame.
Rect globalRect(const Rect& frame, const QRect& r)
{
    return {frame.x + r.x(), frame.y + frame.height - r.y() - r.height(), double(r.width()), double(r.height())};
}

} // namespace

// ---- BoxThumbProvider

BoxThumbProvider::BoxThumbProvider(BoxStore& store) : QQuickImageProvider(QQuickImageProvider::Image), store_(&store) {}

QImage BoxThumbProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const int q = id.indexOf(u'?');
    const QImage thumb = store_ ? store_->thumbnails().get(QUuid::fromString(q < 0 ? id : id.left(q))) : QImage();
    if (thumb.isNull()) {
        // Let go of meanwhile to keep the cache in its bound: the plain face shows.
        if (size)
            *size = QSize(1, 1);
        QImage none(1, 1, QImage::Format_ARGB32_Premultiplied);
        none.fill(Qt::transparent);
        return none;
    }
    if (!requestedSize.isValid() || requestedSize.isEmpty()) {
        if (size)
            *size = thumb.size();
        return thumb;
    }
    // Scaled to fill the requested size (aspect kept, overflow cut) and cut to rounded corners.
    const double radius = q < 0 ? 0 : QUrlQuery(id.mid(q + 1)).queryItemValue("radius").toDouble();
    QImage out(requestedSize, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(requestedSize)), radius, radius);
    p.setClipPath(clip);
    const QSizeF fill = QSizeF(thumb.size()).scaled(QSizeF(requestedSize), Qt::KeepAspectRatioByExpanding);
    p.drawImage(
        QRectF(QPointF((requestedSize.width() - fill.width()) / 2, (requestedSize.height() - fill.height()) / 2), fill),
        thumb);
    p.end();
    if (size)
        *size = out.size();
    return out;
}

void BoxThumbProvider::install(QQmlEngine& engine, BoxStore& store)
{
    if (auto* existing = dynamic_cast<BoxThumbProvider*>(engine.imageProvider("boxthumb")))
        existing->store_ = &store;
    else
        engine.addImageProvider("boxthumb", new BoxThumbProvider(store));
}

// ---- BoxPanel

BoxPanel::BoxPanel(WindowStack& stack, QQmlEngine* engine, InputRegion* input, BoxController& box)
    : BoxWindow(stack, engine), input_(input), box_(box)
{
    BoxThumbProvider::install(*this->engine(), box.store);
    load(*this, "brixol box", QUrl("qrc:/qml/box/BoxView.qml"),
         {{"box", QVariant::fromValue(static_cast<QObject*>(&box))},
          {"ui", QVariant::fromValue(static_cast<QObject*>(&box.ui))},
          {"cards", QVariant::fromValue(static_cast<QObject*>(&box.cards))}});
    if (QQuickItem* c = named(*this, "card"))
        for (auto changed :
             {&QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::widthChanged, &QQuickItem::heightChanged})
            connect(c, changed, this, [this] { fitInput(); });
}

Size BoxPanel::fittingSize() const
{
    return fitting(*this);
}

void BoxPanel::orderFront()
{
    // The card that opens under the pointer is not picked by it until it moves.
    if (QQuickItem* root = rootObject())
        root->setProperty("hoverAt", QPointF(QCursor::pos() - position()));
    KeyPanel::orderFront();
    fitInput();
}

bool BoxPanel::makeKey()
{
    return KeyPanel::makeKey();
}

void BoxPanel::resignKey()
{
    KeyPanel::resignKey();
}

Rect BoxPanel::card() const
{
    const QQuickItem* c = named(*this, "card");
    return c ? globalRect(frame(), sceneRect(*c)) : frame();
}

void BoxPanel::fitInput()
{
    QQuickItem* c = named(*this, "card");
    if (c && input_)
        input_->set(*this, QRegion(sceneRect(*c)));
}

bool BoxPanel::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: box_.handle(std::uint8_t(static_cast<QKeyEvent*>(event)->nativeScanCode())); return true;
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: return true;
    default: return KeyPanel::event(event);
    }
}

// ---- ToastPanel

ToastPanel::ToastPanel(WindowStack& stack, QQmlEngine* engine, InputRegion* input, BoxController& box)
    : BoxWindow(stack, engine), input_(input)
{
    BoxThumbProvider::install(*this->engine(), box.store);
    load(*this, "brixol saved", QUrl("qrc:/qml/box/SavedToast.qml"),
         {{"m", QVariant::fromValue(static_cast<QObject*>(&box.toastModel))}});
}

Size ToastPanel::fittingSize() const
{
    return fitting(*this);
}

void ToastPanel::orderFront()
{
    KeyPanel::orderFront();
    if (QQuickItem* thumb = named(*this, "thumb"); thumb && input_)
        input_->set(*this, QRegion(sceneRect(*thumb)));
}

Rect ToastPanel::card() const
{
    const QQuickItem* c = named(*this, "card");
    return c ? globalRect(frame(), sceneRect(*c)) : frame();
}

} // namespace brixol
