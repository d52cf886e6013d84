#pragma once

#include "platform/Appearance.h"

#include <QDBusVariant>
#include <QObject>

#include <vector>

namespace brixol {

// The freedesktop appearance setting "color-scheme" (1 = prefer dark) read from the desktop
// portal and followed while it changes. Light when there is no portal.
class PortalAppearance final : public QObject, public Appearance {
    Q_OBJECT
public:
    PortalAppearance();

    bool dark() const override;
    void onChanged(std::function<void()> listener) override;

    // The scheme a portal value stands for, however deeply the bus wrapped it.
    static bool isDark(const QVariant& value);

private slots:
    void settingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    void apply(bool dark);

    bool dark_ = false;
    std::vector<std::function<void()>> listeners_;
};

} // namespace brixol
