#pragma once

#include <functional>

class QObject;

namespace brixol {

// Work for the main thread at a later moment. A job whose owner has been destroyed by then is
// dropped, so callbacks never reach a dead object.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    // On a later turn of the main thread.
    virtual void defer(QObject* owner, std::function<void()> job) = 0;
    // After `seconds`, on the main thread.
    virtual void after(double seconds, QObject* owner, std::function<void()> job) = 0;
};

} // namespace brixol
