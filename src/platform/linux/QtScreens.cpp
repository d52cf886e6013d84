#include "platform/linux/QtScreens.h"

#include <QGuiApplication>
#include <QScreen>

namespace brixol {

QRectF toGlobalUp(const QRect& screenGeometry, const QRect& primaryGeometry)
{
    // QRect::bottom() is the last row inside; the edge below it is y + height.
    const double primaryBottom = primaryGeometry.y() + primaryGeometry.height();
    const double bottom = screenGeometry.y() + screenGeometry.height();
    return QRectF(screenGeometry.x() - primaryGeometry.x(), primaryBottom - bottom, screenGeometry.width(),
                  screenGeometry.height());
}

QtScreens::QtScreens()
{
    auto* app = qGuiApp;
    for (QScreen* s : app->screens())
        watch(s);
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* s) {
        watch(s);
        notify();
    });
    connect(app, &QGuiApplication::screenRemoved, this, [this](QScreen*) { notify(); });
    connect(app, &QGuiApplication::primaryScreenChanged, this, [this](QScreen*) { notify(); });
}

void QtScreens::watch(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, [this] { notify(); });
}

void QtScreens::notify()
{
    if (onChanged_)
        onChanged_();
}

QList<ScreenInfo> QtScreens::screens() const
{
    QList<ScreenInfo> out;
    const QScreen* primary = qGuiApp->primaryScreen();
    if (!primary)
        return out;
    for (const QScreen* s : qGuiApp->screens())
        out.push_back({s->name(), toGlobalUp(s->geometry(), primary->geometry()), s->devicePixelRatio(),
                       toGlobalUp(s->availableGeometry(), primary->geometry())});
    return out;
}

void QtScreens::setOnChanged(std::function<void()> onChanged)
{
    onChanged_ = std::move(onChanged);
}

} // namespace brixol
