#pragma once

// Readable Qt values in GoogleTest failure messages.

#include <QJsonDocument>
#include <QJsonValue>
#include <QString>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QJsonValue& v, std::ostream* os)
{
    *os << QJsonDocument::fromVariant(QVariantList{v.toVariant()}).toJson(QJsonDocument::Compact).toStdString();
}
