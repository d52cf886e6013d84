#pragma once

#include <QList>
#include <QString>

namespace brixol {

struct ProcessInfo {
    int pid = 0;
    QString name; // the executable's name as the kernel reports it; untrusted, compare exactly
};

// The processes running on the machine.
class Processes {
public:
    virtual ~Processes() = default;
    // In ascending process id.
    virtual QList<ProcessInfo> running() const = 0;
};

} // namespace brixol
