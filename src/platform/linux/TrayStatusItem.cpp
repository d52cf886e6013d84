#include "platform/linux/TrayStatusItem.h"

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
