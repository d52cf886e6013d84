// How long a running program's main thread stays away from its event loop, sampled from /proc
// every 2 ms: the thread is back in its loop while it waits in poll or ppoll (Qt's event
// dispatcher), anything else (running, waiting for the CPU, blocked elsewhere) is a stall.
//   thread_stall PID SECONDS
// Prints the longest stall and how many went over 100 ms, in milliseconds:
//   longest 12.0 over100 0 samples 5000

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

// True while the thread waits for events; nothing when the thread is gone.
int waiting(const std::string& path)
{
    std::ifstream in(path);
    std::string first;
    if (!(in >> first))
        return -1;
    // x86-64: poll 7, ppoll 271 (aarch64 has only ppoll, 73).
    return first == "7" || first == "271" || first == "73" ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: thread_stall PID SECONDS\n");
        return 2;
    }
    const std::string pid = argv[1];
    const double seconds = std::atof(argv[2]);
    const std::string path = "/proc/" + pid + "/task/" + pid + "/syscall";
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::milliseconds(2);
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    Clock::time_point busySince{};
    bool busy = false;
    double longest = 0;
    int over100 = 0;
    long samples = 0;
    auto close = [&](Clock::time_point now) {
        const double ms = std::chrono::duration<double, std::milli>(now - busySince).count();
        longest = std::max(longest, ms);
        if (ms > 100)
            ++over100;
    };
    for (auto next = Clock::now(); next < end; next += period) {
        std::this_thread::sleep_until(next);
        const int w = waiting(path);
        const auto now = Clock::now();
        if (w < 0)
            break;
        ++samples;
        if (w == 0 && !busy) {
            busy = true;
            busySince = now;
        } else if (w == 1 && busy) {
            busy = false;
            close(now);
        }
    }
    if (busy)
        close(Clock::now());
    std::printf("longest %.1f over100 %d samples %ld\n", longest, over100, samples);
    return 0;
}
