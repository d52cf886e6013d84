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
    QHash<int, Known> seen;
    seen.reserve(known_.size());
    while (const dirent* entry = ::readdir(dir.get())) {
        if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN)
            continue;
        const int pid = pidOf(entry->d_name);
        if (pid == 0)
            continue;
        // A process may end between the listing and these reads; it is simply skipped.
        struct stat info {};
        if (::fstatat(dirFd, entry->d_name, &info, 0) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != user_)
            continue;
        const Identity identity{info.st_ino, info.st_ctim};
        const auto kept = known_.constFind(pid);
        const bool same = kept != known_.cend() && kept->identity == identity;
        Known known;
        if (same && kept->settled) {
            known = *kept;
        } else {
            // A forked child shows its parent's name until it runs its own program, so a name
            // first seen is read again on the next scan before it is trusted.
            known = {identity, readName(dirFd, entry->d_name), same};
            if (known.name.isEmpty())
                continue;
        }
        out.push_back({pid, known.name});
        seen.insert(pid, std::move(known));
    }
    known_ = std::move(seen); // the processes that ended are forgotten
    std::sort(out.begin(), out.end(), [](const ProcessInfo& a, const ProcessInfo& b) { return a.pid < b.pid; });
    return out;
}

} // namespace brixol
