// Types a burst of letters through XTest for the keystroke display's benchmark, each a different
// letter from the one before, and prints when each went down (steady clock, nanoseconds):
//   key_burst [KEYS_PER_SECOND] [SECONDS] [HOLD_MS]
// Output: one "press INDEX NANOSECONDS" line a key, INDEX counting from 1.

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv)
{
    const double rate = argc > 1 ? std::atof(argv[1]) : 20;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 10;
    const int holdMs = argc > 3 ? std::atoi(argv[3]) : 25;
    // The letter keys by X key code, in keyboard order.
    constexpr std::array<std::uint8_t, 26> letters{24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 38, 39, 40,
                                                   41, 42, 43, 44, 45, 46, 52, 53, 54, 55, 56, 57, 58};
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "key_burst: no X display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const int total = int(rate * seconds);
    const auto period = std::chrono::nanoseconds(std::llround(1e9 / rate));
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < total; ++i) {
        std::this_thread::sleep_until(next);
        const std::uint8_t code = letters[std::size_t(i) % letters.size()];
        xcb_test_fake_input(c, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_flush(c);
        const auto sent = std::chrono::steady_clock::now().time_since_epoch();
        std::printf("press %d %lld\n", i + 1, static_cast<long long>(sent.count()));
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        xcb_test_fake_input(c, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_flush(c);
        next += period;
    }
    // The last release must reach the server before the connection closes.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
    return 0;
}
