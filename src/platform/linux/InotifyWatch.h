#pragma once

#include "platform/DirectoryWatch.h"

#include <QObject>

class QSocketNotifier;

namespace brixol {

// inotify on one folder: files closed after writing or moved in, and folders created or moved in.
// A file's creation is not reported (it may still be empty); its final close is.
class InotifyWatch final : public QObject, public DirectoryWatch {
    Q_OBJECT
public:
    explicit InotifyWatch(QObject* parent = nullptr);
    ~InotifyWatch() override;

    bool watch(const QString& dir, std::function<void()> onChange) override;
    void cancel() override;
    bool watching() const override { return wd_ >= 0; }

private:
    void readEvents();

    int fd_ = -1;
    int wd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::function<void()> onChange_;
};

} // namespace brixol
