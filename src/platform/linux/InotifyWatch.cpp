#include "platform/linux/InotifyWatch.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace brixol {

Q_LOGGING_CATEGORY(lcWatch, "brixol.watch")

InotifyWatch::InotifyWatch(QObject* parent) : QObject(parent)
{
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        qCWarning(lcWatch) << "inotify unavailable:" << std::strerror(errno);
        return;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readEvents(); });
}

InotifyWatch::~InotifyWatch()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool InotifyWatch::watch(const QString& dir, std::function<void()> onChange)
{
    cancel();
    if (fd_ < 0)
        return false;
    const QByteArray path = QFile::encodeName(dir);
    // IN_ONLYDIR: a file (or a link to one) named like the folder is not watched.
    const uint32_t mask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    wd_ = ::inotify_add_watch(fd_, path.constData(), mask);
    if (wd_ < 0)
        return false;
    onChange_ = std::move(onChange);
    return true;
}

void InotifyWatch::cancel()
{
    if (wd_ >= 0)
        ::inotify_rm_watch(fd_, wd_);
    wd_ = -1;
    onChange_ = nullptr;
}

void InotifyWatch::readEvents()
{
    alignas(inotify_event) char buffer[16 * 1024];
    int changes = 0;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->wd != wd_)
                continue; // left over from a watch already replaced
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
                wd_ = -1;
                continue;
            }
            // A new file is reported when it is closed, never at its creation.
            if ((event->mask & IN_CREATE) && !(event->mask & IN_ISDIR))
                continue;
            ++changes;
        }
    }
    if (wd_ < 0 && onChange_) {
        qCInfo(lcWatch) << "the watched folder went away";
        onChange_ = nullptr;
        return;
    }
    // One call for everything read together: a burst of files is one change to look at.
    if (changes > 0 && onChange_) {
        const auto handler = onChange_; // copied: the handler may replace the watch
        handler();
    }
}

} // namespace brixol
