#pragma once

#include "core/Scheduler.h"

namespace brixol {

// Jobs posted to the Qt event loop of the main thread; a job dies with its owner.
class QtScheduler final : public Scheduler {
public:
    void defer(QObject* owner, std::function<void()> job) override;
    void after(double seconds, QObject* owner, std::function<void()> job) override;
};

} // namespace brixol
