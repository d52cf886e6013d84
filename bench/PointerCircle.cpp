// Moves the X pointer round a circle 120 times a second through XTest, for the effects benchmark:
//   pointer_circle SECONDS [RADIUS]

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10;
    const double radius = argc > 2 ? std::atof(argv[2]) : 300;
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "pointer_circle: no X display\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    for (int i = 0;; ++i) {
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (t >= seconds)
            break;
        const double a = t * 2 * M_PI / 2.0; // one turn every 2 s
        const auto x = int16_t(screen->width_in_pixels / 2 + radius * std::cos(a));
        const auto y = int16_t(screen->height_in_pixels / 2 + radius * std::sin(a));
        xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen->root, x, y, 0);
        xcb_flush(c);
        next += std::chrono::microseconds(8333);
        std::this_thread::sleep_until(next);
    }
    xcb_disconnect(c);
    return 0;
}
