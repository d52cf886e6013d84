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
    // The program a login starts: the installed one when this one runs from the build tree
    // (`buildTree`) and an installed one exists (`installed`, empty if none), else this one.
    static QString programForLogin(const QString& running, const QString& buildTree, const QString& installed);

private:
    QString dir_;
    QString executable_;
};

} // namespace brixol
