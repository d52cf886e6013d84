#pragma once

#include "platform/TickSource.h"

#include <QSocketNotifier>

#include <memory>

namespace brixol {

// The beat from a timerfd on the monotonic clock, read through the event loop.
class TimerfdTick final : public TickSource {
public:
    TimerfdTick();
    ~TimerfdTick() override;

    void start(double interval, std::function<void()> onTick) override;
    void stop() override;
    bool running() const override;

private:
    void wake();

    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> onTick_;
    bool inTick_ = false;
};

} // namespace brixol
