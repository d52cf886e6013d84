#pragma once

#include "platform/Processes.h"

#include <QHash>

#include <sys/types.h>
#include <unistd.h>

namespace brixol {

// Reads the process list from a proc file system: each numeric folder's "comm", for the processes
// of one user only (the folder's owner): another user's programs say nothing about this session.
//
// A scan repeats every few seconds on machines with a thousand processes, so what is learnt of a
// process (its owner, its name) is kept while the process lives, and a scan of an unchanged list
// opens no file and asks nothing of a folder. A process is known again by its pid with the inode
// number of its folder, which the listing itself gives: the kernel makes one inode, with a number
// of its own, for each process behind a pid, so a reused pid never matches what is kept. The
// start time in "stat" would say the same, but only by opening a file per process per scan, the
// cost this memory is there to save; the folder's change time is only when the kernel first made
// the inode, and would cost a status call per process.
class ProcScan final : public Processes {
public:
    explicit ProcScan(QString procRoot = "/proc", uid_t user = ::getuid());
    QList<ProcessInfo> running() const override;

private:
    struct Known {
        ino_t inode = 0; // 0 while nothing is known
        QString name;
        bool ours = false;
        bool settled = false; // its name was read on two scans: a fresh fork has had time to run its program
        quint64 scan = 0;     // the last scan that listed it
    };

    QString root_;
    uid_t user_;
    mutable QHash<int, Known> known_; // every process of the last scan, by pid
    mutable quint64 scan_ = 0;
};

} // namespace brixol
