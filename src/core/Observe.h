#pragma once

#include "core/Published.h"
#include "core/Scheduler.h"

#include <memory>
#include <optional>

namespace brixol {

enum class Delivery {
    LaterWrites,     // the value held at subscription is skipped and not remembered
    CurrentAndLater, // the value held at subscription is delivered too
};

// Subscribes `react` to `source` with the shell's filter: a write equal to the last value that
// reached `react` is dropped, and every delivery runs on a later turn of the main thread (when the
// source already holds the new value). `react` is dropped once `owner` is gone.
template <class T, class React>
Subscription observe(Published<T>& source, Delivery delivery, Scheduler& scheduler, QObject* owner, React react)
{
    struct State {
        std::optional<T> last;
    };
    auto state = std::make_shared<State>();
    auto deliver = [state, &scheduler, owner, react](const T& v) {
        if (state->last && *state->last == v)
            return;
        state->last = v;
        scheduler.defer(owner, [react, v] { react(v); });
    };
    if (delivery == Delivery::CurrentAndLater)
        deliver(source.value());
    return source.subscribe(deliver);
}

} // namespace brixol
