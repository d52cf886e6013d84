#pragma once

#include "platform/Processes.h"

#include <unistd.h>

namespace brixol {

// Reads the process list from a proc file system: each numeric folder's "comm", for the processes
// of one user only (the folder's owner): another user's programs say nothing about this session.
class ProcScan final : public Processes {
public:
    explicit ProcScan(QString procRoot = "/proc", uid_t user = ::getuid());
    QList<ProcessInfo> running() const override;

private:
    QString root_;
    uid_t user_;
};

} // namespace brixol
