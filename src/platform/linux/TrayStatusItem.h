#pragma once

#include "platform/StatusItem.h"

#include <QSystemTrayIcon>

namespace brixol {

// The status item as a tray icon (XEmbed or StatusNotifierItem, whichever the desktop hosts).
class TrayStatusItem final : public StatusItem {
public:
    TrayStatusItem();

    void show() override;
    void setIcon(const QIcon& icon) override;
    void setOnClick(std::function<void()> onClick) override;
    std::optional<QRect> geometry() const override;

private:
    QSystemTrayIcon tray_;
    std::function<void()> onClick_;
};

} // namespace brixol
