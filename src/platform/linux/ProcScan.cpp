#include "platform/linux/ProcScan.h"

#include <QFile>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace brixol {

namespace {

// The pid a folder name stands for, or 0 for every other entry ("self", "sys", ...).
int pidOf(const char* entry)
{
    const char* end = entry + std::strlen(entry);
    int pid = 0;
    const auto [rest, error] = std::from_chars(entry, end, pid);
    return error == std::errc() && rest == end && pid > 0 ? pid : 0;
}

// The process's name, empty when it ended before it could be read.
QString readName(int dirFd, const char* entry)
{
    char path[32];
    std::snprintf(path, sizeof path, "%s/comm", entry);
    const int fd = ::openat(dirFd, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char buffer[64];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return n > 0 ? QString::fromUtf8(buffer, n).trimmed() : QString();
}

} // namespace

ProcScan::ProcScan(QString procRoot, uid_t user) : root_(std::move(procRoot)), user_(user) {}

QList<ProcessInfo> ProcScan::running() const
{
    QList<ProcessInfo> out;
    struct CloseDir {
        void operator()(DIR* d) const { ::closedir(d); }
    };
    const std::unique_ptr<DIR, CloseDir> dir(::opendir(QFile::encodeName(root_).constData()));
    if (!dir)
        return out;
    const int dirFd = ::dirfd(dir.get());
    ++scan_;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN)
            continue;
        const int pid = pidOf(entry->d_name);
        if (pid == 0)
            continue;
        Known& known = known_[pid];
        const bool same = known.inode != 0 && entry->d_ino == known.inode;
        bool read = false;
        if (!same) {
            // A process may end between the listing and these reads; it is simply skipped.
            struct stat info {};
            if (::fstatat(dirFd, entry->d_name, &info, 0) != 0 || !S_ISDIR(info.st_mode)) {
                known_.remove(pid);
                continue;
            }
            known = {info.st_ino, {}, info.st_uid == user_, false, 0};
            read = known.ours;
        } else if (known.ours && !known.settled) {
            // A forked child shows its parent's name until it runs its own program, so a name
            // first seen is read again on the next scan before it is trusted.
            known.settled = true;
            read = true;
        }
        if (read) {
            known.name = readName(dirFd, entry->d_name);
            if (known.name.isEmpty()) {
                known_.remove(pid);
                continue;
            }
        }
        known.scan = scan_;
        if (known.ours)
            out.push_back({pid, known.name});
    }
    known_.removeIf([this](const auto& it) { return it.value().scan != scan_; }); // processes that ended
    std::sort(out.begin(), out.end(), [](const ProcessInfo& a, const ProcessInfo& b) { return a.pid < b.pid; });
    return out;
}

} // namespace brixol
