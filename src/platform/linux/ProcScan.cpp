#include "platform/linux/ProcScan.h"

#include <QDir>
#include <QFile>

#include <algorithm>

#include <sys/stat.h>

namespace brixol {

ProcScan::ProcScan(QString procRoot, uid_t user) : root_(std::move(procRoot)), user_(user) {}

QList<ProcessInfo> ProcScan::running() const
{
    QList<ProcessInfo> out;
    const QDir dir(root_);
    for (const QString& entry : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const int pid = entry.toInt(&numeric);
        if (!numeric || pid <= 0)
            continue;
        // A process may end between the listing and this read; it is simply skipped.
        struct stat info {};
        if (::stat(QFile::encodeName(dir.filePath(entry)).constData(), &info) != 0 || info.st_uid != user_)
            continue;
        QFile comm(dir.filePath(entry + "/comm"));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        const QString name = QString::fromUtf8(comm.read(64)).trimmed();
        if (!name.isEmpty())
            out.push_back({pid, name});
    }
    std::sort(out.begin(), out.end(), [](const ProcessInfo& a, const ProcessInfo& b) { return a.pid < b.pid; });
    return out;
}

} // namespace brixol
