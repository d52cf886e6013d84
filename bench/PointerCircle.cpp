// Moves the X pointer round a circle 120 times a second through XTest, for the effects and the
// stroke benchmarks:
//   pointer_circle SECONDS [RADIUS] [--stroke]
// With --stroke it draws one long stroke: button 1 goes down at the first position and up at the
// last, and the circle's centre travels across the screen, so the loops lie side by side instead
// of on one another.

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

int main(int argc, char** argv)
{
    double seconds = 10;
    double radius = 300;
    bool stroke = false;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--stroke") == 0)
            stroke = true;
        else if (positional++ == 0)
            seconds = std::atof(argv[i]);
        else
            radius = std::atof(argv[i]);
    }
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "pointer_circle: no X display\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const double width = screen->width_in_pixels;
    const double height = screen->height_in_pixels;
    // The stroke's loops travel over the middle of the screen, clear of its edges.
    const double travel = stroke ? std::max(0.0, width - 2 * radius - 200) : 0;
    const auto at = [&](double t) {
        const double a = t * 2 * M_PI / 2.0; // one turn every 2 s
        const double cx = width / 2 - travel / 2 + travel * std::min(t / seconds, 1.0);
        return std::pair{int16_t(cx + radius * std::cos(a)), int16_t(height / 2 + radius * std::sin(a))};
    };
    const auto move = [&](std::pair<int16_t, int16_t> p) {
        xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen->root, p.first, p.second, 0);
    };
    if (stroke) {
        move(at(0));
        xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(c);
    }
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    std::pair<int16_t, int16_t> last = at(0);
    for (int i = 0;; ++i) {
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (t >= seconds)
            break;
        last = at(t);
        move(last);
        xcb_flush(c);
        next += std::chrono::microseconds(8333);
        std::this_thread::sleep_until(next);
    }
    if (stroke) {
        move(last);
        xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    // A round trip, so the server has taken every event before the connection closes.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
    return 0;
}
