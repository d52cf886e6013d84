// A key typed on the X server should reach the keystroke display's model in well under 1 ms: the
// capsule must keep up with fast typing and never lag behind the presenter's hands.
//
// KeyEventToModel needs an X server (run it under scripts/xsession): each iteration types C
// through XTest while Ctrl is held and waits until the model has counted it, so it measures the
// server's delivery, the monitor's focus check and the controller together.

#include "overlay/Keystrokes.h"
#include "platform/fake/Fakes.h"
#include "platform/linux/XiKeyMonitor.h"
#include "support/ToolFakes.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <benchmark/benchmark.h>

using namespace brixol;

namespace {

Keystrokes::MakeSurface nullSurface = [](KeyModel&) { return std::make_unique<FakeKeySurface>(); };

constexpr std::uint8_t ctrlCode = 37, cCode = 54;

void KeyEventToModel(benchmark::State& state)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("needs an X server (scripts/xsession)");
        return;
    }
    FakePlatform fake;
    Settings s(*fake.defaults, *fake.loginItem);
    auto* monitor = new XiKeyMonitor(*fake.platform.windows);
    fake.platform.keyMonitor.reset(monitor);
    Keystrokes keys(fake.platform, s, nullSurface);
    keys.setActive(true);
    if (!keys.isActive()) {
        state.SkipWithError("the key monitor could not be installed");
        return;
    }
    xcb_connection_t* typist = xcb_connect(nullptr, nullptr);
    auto fakeKey = [typist](std::uint8_t type, std::uint8_t code) {
        xcb_test_fake_input(typist, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    };
    fakeKey(XCB_KEY_PRESS, ctrlCode);
    xcb_flush(typist);

    for (auto _ : state) {
        const int before = keys.model.count();
        fakeKey(XCB_KEY_PRESS, cCode);
        fakeKey(XCB_KEY_RELEASE, cCode);
        xcb_flush(typist);
        while (keys.model.count() == before)
            monitor->drain();
    }
    fakeKey(XCB_KEY_RELEASE, ctrlCode);
    xcb_flush(typist);
    xcb_disconnect(typist);
    state.counters["keys"] = keys.model.count();
}
BENCHMARK(KeyEventToModel)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The controller alone: name, filter, signature, repeat count and show, with fakes around it.
void HandleKey(benchmark::State& state)
{
    FakePlatform fake;
    Settings s(*fake.defaults, *fake.loginItem);
    Keystrokes keys(fake.platform, s, nullSurface);
    keys.setActive(true);
    for (auto _ : state) {
        fake.keyMonitor->press(cCode, InputSnapshot::Control);
        fake.clock->t += 2; // a fresh combination every time: the longer path
        fake.scheduler->advance(0);
    }
}
BENCHMARK(HandleKey)->Unit(benchmark::kMicrosecond);

} // namespace
