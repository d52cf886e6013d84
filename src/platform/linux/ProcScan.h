#pragma once

#include "platform/Processes.h"

#include <QHash>

#include <ctime>

#include <sys/types.h>
#include <unistd.h>

namespace brixol {

// Reads the process list from a proc file system: each numeric folder's "comm", for the processes
// of one user only (the folder's owner): another user's programs say nothing about this session.
//
// A scan repeats every few seconds on machines with a thousand processes, so a process's name is
// read when it is first seen (and once more on the scan after, see running()) and then taken from
// memory. The folder's status, which the owner check reads anyway, says whether the process is
// still the one whose name is kept: the kernel makes a new inode, with a new number and a new
// change time, for every process behind a pid, so a reused pid never matches what is kept.
// The start time in "stat" would say the same, but only by opening a file per process per scan,
// which is the cost the memory is there to save.
class ProcScan final : public Processes {
public:
    explicit ProcScan(QString procRoot = "/proc", uid_t user = ::getuid());
    QList<ProcessInfo> running() const override;

private:
    struct Identity {
        ino_t inode = 0;
        timespec changed{};
        bool operator==(const Identity& o) const
        {
            return inode == o.inode && changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
        }
    };
    struct Known {
        Identity identity;
        QString name;
        bool settled = false; // read on two scans: a fresh fork has had time to run its program
    };

    QString root_;
    uid_t user_;
    mutable QHash<int, Known> known_; // the processes of the last scan, by pid
};

} // namespace brixol
