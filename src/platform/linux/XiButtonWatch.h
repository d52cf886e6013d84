#pragma once

#include "platform/ButtonWatch.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <vector>

struct xcb_connection_t;
class QSocketNotifier;

namespace brixol {

// XInput2 raw button presses of the master pointer on the root window, on a connection of its
// own, so they come whichever window the press lands on. The wheel's buttons are no presses.
// Selected only while someone listens.
class XiButtonWatch final : public QObject, public ButtonWatch {
    Q_OBJECT
public:
    explicit XiButtonWatch(QObject* parent = nullptr);
    ~XiButtonWatch() override;
    XiButtonWatch(const XiButtonWatch&) = delete;
    XiButtonWatch& operator=(const XiButtonWatch&) = delete;

protected:
    bool watch(bool on) override;

private:
    bool connectOnce();
    void select(bool on);
    void drain();

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint8_t xiOpcode_ = 0;
    bool ready_ = false;
    bool tried_ = false;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace brixol
