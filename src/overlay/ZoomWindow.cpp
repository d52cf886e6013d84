#include "overlay/ZoomWindow.h"

#include <QScreen>

namespace brixol {

ZoomWindow::ZoomWindow()
{
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint |
             Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint);
}

void ZoomWindow::showOn(QScreen* screen)
{
    if (this->screen() != screen)
        setScreen(screen);
    if (geometry() != screen->geometry())
        setGeometry(screen->geometry());
    if (!isVisible())
        show();
}

} // namespace brixol
