#pragma once

#include "platform/Alerts.h"

namespace brixol {

// Alerts as Qt message boxes, right to left like the rest of the interface.
class DialogAlerts final : public Alerts {
public:
    int run(const QString& message, const QString& informative, const QStringList& buttons) override;
};

} // namespace brixol
