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
    connect(screen, &QScreen::availableGeometryChanged, this, [this] { notify(); });
}

void QtScreens::notify()
{
    cache_.reset();
    if (onChanged_)
        onChanged_();
}

QList<ScreenInfo> QtScreens::screens() const
{
    // Asked for 120 times a second; rebuilt only after a change.
    if (!cache_) {
        QList<ScreenInfo> out;
        if (const QScreen* primary = qGuiApp->primaryScreen())
            for (const QScreen* s : qGuiApp->screens())
                out.push_back({s->name(), toGlobalUp(s->geometry(), primary->geometry()), s->devicePixelRatio(),
                               toGlobalUp(s->availableGeometry(), primary->geometry())});
        cache_ = out;
    }
    return *cache_;
}

void QtScreens::setOnChanged(std::function<void()> onChanged)
{
    onChanged_ = std::move(onChanged);
}

} // namespace brixol
