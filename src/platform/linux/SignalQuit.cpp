#include "platform/linux/SignalQuit.h"

#include <QCoreApplication>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace brixol {

namespace {

int wakeFds[2] = {-1, -1};
std::atomic<bool> isServing{false};

void onSignal(int signo)
{
    const char c = char(signo);
    [[maybe_unused]] auto n = ::write(wakeFds[1], &c, 1);
}

// Needs nothing of the main thread, which may be anywhere in a long step when the signal comes.
void watch(std::chrono::milliseconds grace, std::function<void()> lastWords)
{
    char signo = 0;
    for (;;) {
        const ssize_t n = ::read(wakeFds[0], &signo, 1);
        if (n == 1)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        return;
    }
    const int status = 128 + int(static_cast<unsigned char>(signo));
    if (!isServing.load()) {
        ::_exit(status);
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    // The orderly end returns from main and the process, this thread with it, is gone.
    std::this_thread::sleep_for(grace);
    static const char late[] = "brixol: the orderly end on a signal took too long; ending now\n";
    [[maybe_unused]] auto n = ::write(STDERR_FILENO, late, sizeof late - 1);
    if (lastWords)
        lastWords();
    ::_exit(status);
}

} // namespace

void SignalQuit::install(std::chrono::milliseconds grace, std::function<void()> lastWords)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, wakeFds) != 0)
        return;
    std::thread(watch, grace, std::move(lastWords)).detach();
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

void SignalQuit::serving()
{
    isServing.store(true);
}

} // namespace brixol
