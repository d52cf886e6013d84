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
    virtual QStringList keys() const = 0;

    bool boolValue(const QString& key) const { return value(key).toBool(false); }
    QString stringValue(const QString& key) const { return value(key).toString(); }
};

} // namespace brixol
