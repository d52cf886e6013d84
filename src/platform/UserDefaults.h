#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace brixol {

// One typed preference domain: keys mapped to values that keep their type (bool, number,
// string, array, object). A key that was never written reads as undefined.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;
    virtual QJsonValue value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QJsonValue& value) = 0;
    virtual void remove(const QString& key) = 0;
    // A text value. A domain that keeps long texts apart takes it as it is, without a copy.
    virtual void setString(const QString& key, const QString& value) { setValue(key, value); }
    virtual QStringList keys() const = 0;

    // True when what was stored could not be read as the domain opened (it was set aside and the
    // domain started empty): the user's choices are unknown, not absent.
    virtual bool unreadableAtOpen() const { return false; }
    // Keeps a copy of what is stored now, beside it, before a rewrite drops values the user had.
    // Once per run: later rewrites only drop what the program itself wrote.
    virtual void keepCopy() {}

    bool boolValue(const QString& key) const { return value(key).toBool(false); }
    QString stringValue(const QString& key) const { return value(key).toString(); }
};

} // namespace brixol
