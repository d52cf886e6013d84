#pragma once

#include "platform/Processes.h"

namespace brixol {

// Reads the process list from a proc file system: each numeric folder's "comm".
class ProcScan final : public Processes {
public:
    explicit ProcScan(QString procRoot = "/proc");
    QList<ProcessInfo> running() const override;

private:
    QString root_;
};

} // namespace brixol
