#include "platform/linux/TimerfdTick.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace brixol {

TimerfdTick::TimerfdTick() = default;

TimerfdTick::~TimerfdTick()
{
    stop();
}

void TimerfdTick::start(double interval, std::function<void()> onTick)
{
    stop();
    onTick_ = std::move(onTick);
    fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ < 0)
        return;
    intervalNs_ = std::max<std::int64_t>(1, std::llround(interval * 1e9));
    arm(intervalNs_, intervalNs_);
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { onReadable(); });
}

void TimerfdTick::arm(std::int64_t firstNs, std::int64_t intervalNs)
{
    itimerspec spec{};
    spec.it_interval.tv_sec = intervalNs / 1000000000;
    spec.it_interval.tv_nsec = intervalNs % 1000000000;
    spec.it_value.tv_sec = firstNs / 1000000000;
    spec.it_value.tv_nsec = firstNs % 1000000000;
    timerfd_settime(fd_, 0, &spec, nullptr);
}

void TimerfdTick::stop()
{
    notifier_.reset();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    asleep_ = false;
}

void TimerfdTick::sleep(double checkEvery)
{
    if (fd_ < 0 || asleep_)
        return;
    asleep_ = true;
    if (!std::isfinite(checkEvery)) {
        arm(0, 0); // disarmed: only wake() beats again
        return;
    }
    const auto slow = std::max(intervalNs_, std::int64_t(std::llround(checkEvery * 1e9)));
    arm(slow, slow);
}

void TimerfdTick::wake()
{
    if (fd_ < 0 || !asleep_)
        return;
    asleep_ = false;
    // The first beat at once (a zero time would disarm the timer), then the period again.
    arm(1, intervalNs_);
}

bool TimerfdTick::running() const
{
    return fd_ >= 0;
}

void TimerfdTick::onReadable()
{
    std::uint64_t expirations = 0;
    // Drains the count: one tick per wake-up, however late the wake-up came.
    if (::read(fd_, &expirations, sizeof expirations) != sizeof expirations)
        return;
    if (inTick_ || !onTick_)
        return;
    inTick_ = true;
    onTick_();
    inTick_ = false;
}

} // namespace brixol
