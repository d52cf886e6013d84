#include "platform/linux/TrayStatusItem.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

namespace brixol {

TrayStatusItem::TrayStatusItem()
{
    tray_.setToolTip("Brixol");
    QObject::connect(&tray_, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
        // A left click is Trigger, a right click Context; both open and close the popover. A second
        // left click soon after the first arrives as DoubleClick only, and is a click all the same.
        if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context ||
             reason == QSystemTrayIcon::DoubleClick) &&
            onClick_)
            onClick_();
    });
}

void TrayStatusItem::show()
{
    tray_.show();
    // The request to dock goes to the tray now, not when the rest of the start-up next flushes
    // the connection: the tray embeds the icon while the program builds the rest.
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        xcb_flush(x11->connection());
}

void TrayStatusItem::setIcon(const QIcon& icon)
{
    tray_.setIcon(icon);
}

void TrayStatusItem::setOnClick(std::function<void()> onClick)
{
    onClick_ = std::move(onClick);
}

std::optional<QRect> TrayStatusItem::geometry() const
{
    const QRect r = tray_.geometry();
    if (r.isEmpty())
        return std::nullopt;
    return r;
}

} // namespace brixol
