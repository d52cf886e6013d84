// A small helper for the X tests: waits until the screen shows one colour at every given point,
// reading the root window's pixels straight from the server (a screenshot tool takes a second
// under load, too long to tell when a change showed).
//
//   x11_screen_wait RRGGBB SECONDS X,Y [X,Y...]
//
// Prints the milliseconds it waited and exits 0, or exits 1 when SECONDS passed first.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

struct At {
    int x = 0, y = 0;
};

// The pixel's colour as 0xRRGGBB, or -1 when it cannot be read.
long pixelAt(xcb_connection_t* c, xcb_window_t root, At at)
{
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(at.x), std::int16_t(at.y), 1, 1, ~0u),
        nullptr);
    if (!image)
        return -1;
    long rgb = -1;
    // A 24-bit server keeps a pixel in 32 bits, blue in the lowest byte.
    if (xcb_get_image_data_length(image) >= 4) {
        const std::uint8_t* p = xcb_get_image_data(image);
        rgb = long(p[2]) << 16 | long(p[1]) << 8 | long(p[0]);
    }
    std::free(image);
    return rgb;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s RRGGBB SECONDS X,Y [X,Y...]\n", argv[0]);
        return 2;
    }
    const long want = std::strtol(argv[1], nullptr, 16);
    const double seconds = std::strtod(argv[2], nullptr);
    std::vector<At> points;
    for (int i = 3; i < argc; ++i) {
        At at;
        if (std::sscanf(argv[i], "%d,%d", &at.x, &at.y) != 2) {
            std::fprintf(stderr, "not a point: %s\n", argv[i]);
            return 2;
        }
        points.push_back(at);
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::duration<double>(seconds);
    for (;;) {
        bool all = true;
        for (const At& at : points)
            all = all && pixelAt(c, root, at) == want;
        const auto now = std::chrono::steady_clock::now();
        if (all) {
            std::printf("%lld\n", static_cast<long long>(
                                      std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count()));
            xcb_disconnect(c);
            return 0;
        }
        if (now > deadline) {
            xcb_disconnect(c);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5)); // a poll, not a wait for the outcome
    }
}
