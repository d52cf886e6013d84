// A small helper for the X tests: presses keys by key code through XTest (xdotool works with
// keysyms and may remap a spare key code), and locks or reports the keyboard's layout group.
//
//   x11_keys tap CODE      press and release the key with X key code CODE
//   x11_keys down CODE     press it and leave it down
//   x11_keys up CODE       release it
//   x11_keys lock GROUP    lock layout group GROUP (0 is the first)
//   x11_keys group         print the locked layout group

#include <X11/XKBlib.h>
#include <X11/Xlib-xcb.h>
#include <xcb/xtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void fake(Display* display, int type, int code)
{
    xcb_connection_t* c = XGetXCBConnection(display);
    xcb_test_fake_input(c, std::uint8_t(type), std::uint8_t(code), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const char* what = argv[1];
    const int arg = argc > 2 ? std::atoi(argv[2]) : 0;
    if (!std::strcmp(what, "tap")) {
        fake(display, XCB_KEY_PRESS, arg);
        fake(display, XCB_KEY_RELEASE, arg);
    } else if (!std::strcmp(what, "down")) {
        fake(display, XCB_KEY_PRESS, arg);
    } else if (!std::strcmp(what, "up")) {
        fake(display, XCB_KEY_RELEASE, arg);
    } else if (!std::strcmp(what, "lock")) {
        if (!XkbLockGroup(display, XkbUseCoreKbd, unsigned(arg)))
            return 1;
    } else if (!std::strcmp(what, "group")) {
        XkbStateRec state;
        if (XkbGetState(display, XkbUseCoreKbd, &state) != Success)
            return 1;
        std::printf("%d\n", state.locked_group);
    } else {
        return 2;
    }
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
