#pragma once

#include "platform/TickSource.h"

#include <QSocketNotifier>

#include <cstdint>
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
    void sleep(double checkEvery) override;
    void wake() override;
    bool asleep() const override { return asleep_; }

private:
    void arm(std::int64_t firstNs, std::int64_t intervalNs);
    void onReadable();

    int fd_ = -1;
    std::int64_t intervalNs_ = 0;
    bool asleep_ = false;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> onTick_;
    bool inTick_ = false;
};

} // namespace brixol
