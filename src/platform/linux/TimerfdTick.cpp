#include "platform/linux/TimerfdTick.h"

#include <sys/timerfd.h>
#include <unistd.h>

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
    const auto ns = std::int64_t(std::llround(interval * 1e9));
    itimerspec spec{};
    spec.it_interval.tv_sec = ns / 1000000000;
    spec.it_interval.tv_nsec = ns % 1000000000;
    spec.it_value = spec.it_interval;
    timerfd_settime(fd_, 0, &spec, nullptr);
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { wake(); });
}

void TimerfdTick::stop()
{
    notifier_.reset();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool TimerfdTick::running() const
{
    return fd_ >= 0;
}

void TimerfdTick::wake()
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
