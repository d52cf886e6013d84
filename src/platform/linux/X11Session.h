#pragma once

#include "platform/Session.h"

#include <QProcessEnvironment>

namespace brixol {

// Checks, on a short connection of its own, that the display is X11 and that a compositing
// manager owns the _NET_WM_CM_Sn selection: without one, translucent windows paint black.
class X11Session final : public Session {
public:
    explicit X11Session(QProcessEnvironment env = QProcessEnvironment::systemEnvironment());
    QString problem() const override;

private:
    QProcessEnvironment env_;
};

} // namespace brixol
