#pragma once

#include "platform/FileReveal.h"

#include <QObject>

namespace brixol {

// Asks the file manager over D-Bus (org.freedesktop.FileManager1.ShowItems) to show the file
// selected; without one that answers, the file's folder is opened with the desktop's default
// program for folders, which cannot select it.
class DBusFileReveal final : public QObject, public FileReveal {
    Q_OBJECT
public:
    using QObject::QObject;
    void reveal(const QString& path) override;
};

} // namespace brixol
