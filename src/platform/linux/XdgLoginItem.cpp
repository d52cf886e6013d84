#include "platform/linux/XdgLoginItem.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace brixol {

XdgLoginItem::XdgLoginItem(QString autostartDir, QString executable)
    : dir_(std::move(autostartDir)), executable_(std::move(executable))
{}

QString XdgLoginItem::entryPath() const
{
    return QDir(dir_).filePath("brixol.desktop");
}

QString XdgLoginItem::execLine(const QString& executable)
{
    // Inside a quoted argument: backslash before " ` $ and \. Then the string-value escapes of
    // the file format (\\, \n, \t, \r) and %% for a literal percent sign.
    QString quoted;
    for (QChar c : executable) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    QString line = "\"";
    for (QChar c : quoted) {
        if (c == '\\')
            line += "\\\\";
        else if (c == '\n')
            line += "\\n";
        else if (c == '\t')
            line += "\\t";
        else if (c == '\r')
            line += "\\r";
        else if (c == '%')
            line += "%%";
        else
            line += c;
    }
    return line + "\"";
}

LoginItem::Status XdgLoginItem::status() const
{
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return Status::NotRegistered;
    // Only the [Desktop Entry] group counts; spaces around '=' are allowed by the format.
    bool inEntry = false;
    bool execMatches = false;
    bool disabled = false;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith('[')) {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (!inEntry || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == "Exec")
            execMatches = value == execLine(executable_);
        else if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false"))
            disabled = true;
    }
    if (disabled)
        return Status::Disabled;
    return execMatches ? Status::Enabled : Status::NotRegistered;
}

QString XdgLoginItem::programForLogin(const QString& running, const QString& buildTree, const QString& installed)
{
    const bool built = !buildTree.isEmpty() && QDir::cleanPath(running).startsWith(QDir::cleanPath(buildTree) + '/');
    return built && !installed.isEmpty() ? installed : running;
}

bool XdgLoginItem::registerItem()
{
    if (!QDir().mkpath(dir_))
        return false;
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=Brixol\n"
        << "Exec=" << execLine(executable_) << "\n"
        << "NoDisplay=true\n"
        << "X-GNOME-Autostart-enabled=true\n";
    out.flush();
    return file.commit();
}

bool XdgLoginItem::unregisterItem()
{
    QFile file(entryPath());
    return !file.exists() || file.remove();
}

} // namespace brixol
