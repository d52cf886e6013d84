#pragma once

#include "platform/Screens.h"

#include <QObject>
#include <QRect>

#include <optional>

class QScreen;

namespace brixol {

// Qt's global pixels (y down, origin at the top-left of the virtual desktop) to the program's
// global points (y up, origin at the bottom-left of the primary screen).
QRectF toGlobalUp(const QRect& screenGeometry, const QRect& primaryGeometry);

class QtScreens final : public QObject, public Screens {
public:
    QtScreens();

    QList<ScreenInfo> screens() const override;
    void setOnChanged(std::function<void()> onChanged) override;

private:
    void watch(QScreen* screen);
    void notify();

    std::function<void()> onChanged_;
    mutable std::optional<QList<ScreenInfo>> cache_;
};

} // namespace brixol
