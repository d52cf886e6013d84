#pragma once

#include <QString>

namespace brixol {

// One running program per user: an exclusive lock on a file in the runtime folder, held for the
// life of the process and released by the kernel however the process ends.
class SingleInstance {
public:
    explicit SingleInstance(QString lockPath);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    bool acquired() const { return fd_ >= 0; }
    QString lockPath() const { return path_; }

    // $XDG_RUNTIME_DIR/brixol.lock, or a per-user file in the temporary folder without it.
    static QString defaultLockPath();

private:
    QString path_;
    int fd_ = -1;
};

} // namespace brixol
