#pragma once

#include "platform/LoginItem.h"

#include <QString>

namespace brixol {

// The login item as an XDG autostart entry: <autostart dir>/brixol.desktop.
class XdgLoginItem final : public LoginItem {
public:
    XdgLoginItem(QString autostartDir, QString executable);

    Status status() const override;
    bool registerItem() override;
    bool unregisterItem() override;

    QString entryPath() const;
    // The Exec value for `executable`: quoted and escaped by the Desktop Entry rules.
    static QString execLine(const QString& executable);

private:
    QString dir_;
    QString executable_;
};

} // namespace brixol
