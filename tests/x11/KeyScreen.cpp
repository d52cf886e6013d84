// Types a burst of letters through XTest into whatever has the focus, and reads the keystroke
// capsule from the screen meanwhile: what the audience sees, not what the program says it drew.
//
//   x11_key_screen X Y W H RATE SECONDS [--hold MS] [--watch] [--pid PID]
//
// X Y W H is the capsule's frame on the root window in pixels. It is read once before the first key
// as the empty background; a pixel belongs to the capsule when it differs from that clearly.
// RATE keys a second for SECONDS, each held HOLD ms (25), each a different letter from the one
// before and from the one a second earlier. Output, one line each:
//   shot S covered C glass G glyph N mask M   the frame at S whole seconds, read just before the key
//                                             due then: C capsule pixels, G the capsule's commonest
//                                             brightness, N pixels of its lettering, M a digest of
//                                             where the lettering lies (0 for none)
//   shown LAST                                seconds from the last key to the last frame that still
//                                             showed the capsule at the brightness of the burst
//   empty T                                   seconds from the last key to the first empty frame, or
//                                             "empty never" when it did not empty within 6 s
// With --watch the frame is read over and over during the burst, and for each key after the
// capsule's first second (while it comes in, its lettering is scaled and moving):
//   key I drawn MS | key I late MS | key I missed
// drawn: the lettering that key shows most often appeared MS after it went down, before the next
// key; late: only after the next key; missed: never.
// With --pid, for that process (the program), from the first key to the last:
//   cpu P      its share of one core, in per cent
//   rss M      its resident memory at the last key, in MiB

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Letter keys by X key code, in keyboard order: 26 of them, so keys a second apart differ at any
// rate that is not a multiple of 26.
constexpr std::array<std::uint8_t, 26> letters{24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 38, 39, 40,
                                               41, 42, 43, 44, 45, 46, 52, 53, 54, 55, 56, 57, 58};

struct Frame {
    int covered = 0;
    int glass = 0;
    int glyph = 0;
    std::uint64_t mask = 0;
    bool empty() const { return covered < 50; }
};

class Screen {
public:
    Screen(xcb_connection_t* c, xcb_window_t root, int x, int y, int w, int h)
        : c_(c), root_(root), x_(x), y_(y), w_(w), h_(h)
    {}

    // Luminance of every pixel of the frame, 0-255; empty when the server refused.
    std::vector<std::uint8_t> read() const
    {
        auto* reply = xcb_get_image_reply(c_,
                                          xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, std::int16_t(x_),
                                                        std::int16_t(y_), std::uint16_t(w_), std::uint16_t(h_), ~0u),
                                          nullptr);
        std::vector<std::uint8_t> lum;
        if (!reply)
            return lum;
        const std::uint8_t* data = xcb_get_image_data(reply);
        const int length = xcb_get_image_data_length(reply);
        if (length >= w_ * h_ * 4) {
            lum.resize(std::size_t(w_) * std::size_t(h_));
            for (std::size_t i = 0; i < lum.size(); ++i) {
                const std::uint8_t* p = data + 4 * i; // B G R X
                lum[i] = std::uint8_t((p[0] * 29 + p[1] * 150 + p[2] * 77) >> 8);
            }
        }
        std::free(reply);
        return lum;
    }

    void setBackground(std::vector<std::uint8_t> background) { background_ = std::move(background); }

    // The capsule's pixels are those clearly off the background; its glass is their commonest
    // brightness, and its lettering what stands far off the glass.
    Frame classify(const std::vector<std::uint8_t>& lum) const
    {
        Frame f;
        if (lum.size() != background_.size())
            return f;
        std::array<int, 256> histogram{};
        for (std::size_t i = 0; i < lum.size(); ++i)
            if (std::abs(int(lum[i]) - int(background_[i])) > 24) {
                ++f.covered;
                ++histogram[lum[i]];
            }
        if (f.empty())
            return f;
        f.glass = int(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
        std::uint64_t digest = 1469598103934665603ull;
        for (std::size_t i = 0; i < lum.size(); ++i)
            if (std::abs(int(lum[i]) - int(background_[i])) > 24 && std::abs(int(lum[i]) - f.glass) > 120) {
                ++f.glyph;
                digest = (digest ^ i) * 1099511628211ull;
            }
        f.mask = f.glyph ? digest : 0;
        return f;
    }

private:
    xcb_connection_t* c_;
    xcb_window_t root_;
    int x_, y_, w_, h_;
    std::vector<std::uint8_t> background_;
};

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// CPU time a process has used, user and system, in seconds.
double cpuSeconds(long pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    // The fields after the command's name, which may hold spaces, start past its ')'.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; rest >> field && i <= 15; ++i)
        if (i == 14 || i == 15)
            ticks += std::atof(field.c_str());
    return ticks / double(sysconf(_SC_CLK_TCK));
}

double residentMiB(long pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024;
    return 0;
}

void key(xcb_connection_t* c, xcb_window_t root, std::uint8_t type, std::uint8_t code)
{
    xcb_test_fake_input(c, type, code, XCB_CURRENT_TIME, root, 0, 0, 0);
    xcb_flush(c);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 7) {
        std::fprintf(stderr, "usage: x11_key_screen X Y W H RATE SECONDS [--hold MS] [--watch]\n");
        return 2;
    }
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]), w = std::atoi(argv[3]), h = std::atoi(argv[4]);
    const double rate = std::atof(argv[5]);
    const double burst = std::atof(argv[6]);
    int holdMs = 25;
    bool watch = false;
    long pid = 0;
    for (int i = 7; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--hold") && i + 1 < argc)
            holdMs = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--pid") && i + 1 < argc)
            pid = std::atol(argv[++i]);
        else if (!std::strcmp(argv[i], "--watch"))
            watch = true;
    }
    if (w <= 0 || h <= 0 || rate <= 0 || burst <= 0) {
        std::fprintf(stderr, "x11_key_screen: bad frame, rate or length\n");
        return 2;
    }

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "x11_key_screen: no X display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    Screen screen(c, root, x, y, w, h);
    std::vector<std::uint8_t> background = screen.read();
    if (background.empty()) {
        std::fprintf(stderr, "x11_key_screen: cannot read the frame\n");
        return 1;
    }
    screen.setBackground(std::move(background));

    const int total = int(std::lround(rate * burst));
    const auto period = std::chrono::nanoseconds(std::llround(1e9 / rate));
    const auto hold = std::chrono::milliseconds(holdMs);
    const long keysPerSecond = std::lround(rate);
    struct Sample {
        Clock::time_point at;
        Frame frame;
    };
    std::vector<Sample> samples;
    std::vector<Clock::time_point> pressed;
    // Reads the frame until `until` when watching, else sleeps.
    const auto waitUntil = [&](Clock::time_point until) {
        if (!watch) {
            std::this_thread::sleep_until(until);
            return;
        }
        while (Clock::now() < until) {
            const auto lum = screen.read();
            samples.push_back({Clock::now(), screen.classify(lum)});
        }
    };

    std::optional<int> glass; // the capsule's brightness during the burst
    const Clock::time_point start = Clock::now() + std::chrono::milliseconds(50);
    double cpuAtStart = 0;
    for (int i = 0; i < total; ++i) {
        const Clock::time_point due = start + i * period;
        waitUntil(due);
        // The key of a whole second had 1/RATE s to reach the screen: the shot sees it, not the next.
        if (i > 0 && i % keysPerSecond == 0) {
            const Frame f = screen.classify(screen.read());
            if (!glass && !f.empty())
                glass = f.glass;
            std::printf("shot %ld covered %d glass %d glyph %d mask %llx\n", long(i / keysPerSecond), f.covered,
                        f.glass, f.glyph, static_cast<unsigned long long>(f.mask));
        }
        const std::uint8_t code = letters[std::size_t(i) % letters.size()];
        if (i == 0 && pid)
            cpuAtStart = cpuSeconds(pid);
        key(c, root, XCB_KEY_PRESS, code);
        pressed.push_back(Clock::now());
        waitUntil(pressed.back() + hold);
        key(c, root, XCB_KEY_RELEASE, code);
    }
    const Clock::time_point last = pressed.back();
    if (pid) {
        const double span = seconds(last - pressed.front());
        std::printf("cpu %.2f\n", span > 0 ? 100 * (cpuSeconds(pid) - cpuAtStart) / span : 0.0);
        std::printf("rss %.1f\n", residentMiB(pid));
    }
    waitUntil(start + total * period);
    {
        const Frame f = screen.classify(screen.read());
        std::printf("shot %ld covered %d glass %d glyph %d mask %llx\n", long(total / std::max(1L, keysPerSecond)),
                    f.covered, f.glass, f.glyph, static_cast<unsigned long long>(f.mask));
    }

    // After the burst: until the frame is empty, as often as the server answers.
    double shownUntil = 0;
    std::optional<double> emptyAt;
    while (Clock::now() - last < std::chrono::seconds(6)) {
        const Frame f = screen.classify(screen.read());
        const double since = seconds(Clock::now() - last);
        if (f.empty()) {
            emptyAt = since;
            break;
        }
        if (glass && std::abs(f.glass - *glass) <= 6)
            shownUntil = since;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::printf("shown %.3f\n", shownUntil);
    if (emptyAt)
        std::printf("empty %.3f\n", *emptyAt);
    else
        std::printf("empty never\n");

    if (watch) {
        // The lettering each letter shows most often, a little before the next key: a key whose
        // lettering never appears is missed, whatever else the capsule showed.
        std::map<std::uint8_t, std::map<std::uint64_t, int>> seen;
        std::size_t s = 0;
        for (std::size_t i = 0; i < pressed.size(); ++i) {
            const Clock::time_point next = i + 1 < pressed.size() ? pressed[i + 1] : last + period;
            std::optional<std::uint64_t> before;
            while (s < samples.size() && samples[s].at < next) {
                if (samples[s].at > pressed[i])
                    before = samples[s].frame.mask;
                ++s;
            }
            if (before && *before)
                ++seen[letters[i % letters.size()]][*before];
        }
        std::map<std::uint8_t, std::uint64_t> lettering;
        for (const auto& [code, masks] : seen)
            lettering[code] = std::max_element(masks.begin(), masks.end(), [](const auto& a, const auto& b) {
                                  return a.second < b.second;
                              })->first;
        for (std::size_t i = 0; i < pressed.size(); ++i) {
            if (pressed[i] - pressed.front() < std::chrono::seconds(1))
                continue;
            const auto wanted = lettering.find(letters[i % letters.size()]);
            const Clock::time_point next = i + 1 < pressed.size() ? pressed[i + 1] : Clock::time_point::max();
            // Up to the same letter's next press: what shows after it is that key's.
            const Clock::time_point again =
                i + letters.size() < pressed.size() ? pressed[i + letters.size()] : Clock::time_point::max();
            const auto hit = std::find_if(samples.begin(), samples.end(), [&](const Sample& sample) {
                return sample.at > pressed[i] && sample.at < again && wanted != lettering.end() &&
                       sample.frame.mask == wanted->second;
            });
            if (hit == samples.end())
                std::printf("key %zu missed\n", i + 1);
            else
                std::printf("key %zu %s %.2f\n", i + 1, hit->at < next ? "drawn" : "late",
                            1000 * seconds(hit->at - pressed[i]));
        }
    }
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
    return 0;
}
