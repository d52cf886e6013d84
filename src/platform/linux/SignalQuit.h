#pragma once

#include <chrono>
#include <functional>

namespace brixol {

// SIGTERM and SIGINT: the program ends within a bounded time whatever the main thread is doing.
//
// Once the event loop serves events, a signal ends it, so everything is torn down (and flushed)
// in order; if that has not finished after `grace` (a long step on the main thread, a machine
// under load), `lastWords` runs on the signal's own thread and the process ends there. Before
// the loop serves events (start-up), the process ends at once: nothing the user made is unsaved
// yet, and every file the program writes is replaced atomically, so a cut leaves no torn file.
class SignalQuit {
public:
    static void install(std::chrono::milliseconds grace, std::function<void()> lastWords);
    // The start-up is over and the event loop answers: from now on a signal quits in order.
    static void serving();
};

} // namespace brixol
