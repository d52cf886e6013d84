#include "box/BoxItem.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace brixol {

namespace {

constexpr double referenceEpochMs = 978307200000.0;

bool isHex(QChar c, bool upperOnly)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (!upperOnly && u >= 'a' && u <= 'f');
}

// 8-4-4-4-12 hexadecimal digits, nothing around them (no braces).
bool isCanonicalUuid(QStringView s, bool upperOnly)
{
    if (s.size() != 36)
        return false;
    for (qsizetype i = 0; i < 36; ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != u'-' : !isHex(s[i], upperOnly))
            return false;
    }
    return true;
}

void appendString(QByteArray& out, const QString& s)
{
    out += '"';
    const QByteArray utf8 = s.toUtf8();
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c < 0x20) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04x", c);
                out += esc;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

void appendNumber(QByteArray& out, double v)
{
    if (!std::isfinite(v))
        v = 0; // JSON has no spelling for these; a broken clock must not make the file unreadable
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    out.append(buf, r.ptr - buf);
}

void appendInteger(QByteArray& out, qint64 v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr - buf);
}

bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

// An optional string: absent and null both mean none; anything but a string is an error.
bool readOptionalString(const QJsonObject& o, const char* key, std::optional<QString>& out, QString* error)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isString())
        return fail(error, QString("\"%1\" is not a string").arg(key));
    out = v.toString();
    return true;
}

bool readOptionalInteger(const QJsonObject& o, const char* key, std::optional<qint64>& out, QString* error)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isDouble())
        return fail(error, QString("\"%1\" is not a number").arg(key));
    const double d = v.toDouble();
    constexpr double exactLimit = 9007199254740992.0; // 2^53: beyond it a double is no exact integer
    if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > exactLimit)
        return fail(error, QString("\"%1\" is not an integer").arg(key));
    out = v.toInteger(qint64(d));
    return true;
}

bool readRecord(const QJsonValue& value, BoxItem& item, QString* error)
{
    if (!value.isObject())
        return fail(error, "a record is not an object");
    const QJsonObject o = value.toObject();

    const QJsonValue id = o.value(QLatin1String("id"));
    if (!id.isString() || !isCanonicalUuid(id.toString(), false))
        return fail(error, "\"id\" is missing or not a UUID");
    item.id = QUuid::fromString(id.toString());

    const QJsonValue kind = o.value(QLatin1String("kind"));
    const auto k = kind.isString() ? BoxItem::kindFromRaw(kind.toString()) : std::nullopt;
    if (!k)
        return fail(error, "\"kind\" is missing or unknown");
    item.kind = *k;

    const QJsonValue date = o.value(QLatin1String("date"));
    if (!date.isDouble())
        return fail(error, "\"date\" is missing or not a number");
    item.date = date.toDouble();

    const QJsonValue pinned = o.value(QLatin1String("pinned"));
    if (!pinned.isBool())
        return fail(error, "\"pinned\" is missing or not a boolean");
    item.pinned = pinned.toBool();

    return readOptionalString(o, "text", item.text, error) && readOptionalString(o, "file", item.file, error) &&
           readOptionalInteger(o, "w", item.w, error) && readOptionalInteger(o, "h", item.h, error);
}

} // namespace

std::optional<BoxItem::Kind> BoxItem::kindFromRaw(QStringView raw)
{
    if (raw == u"text")
        return Kind::text;
    if (raw == u"image")
        return Kind::image;
    if (raw == u"shot")
        return Kind::shot;
    return std::nullopt;
}

QString BoxItem::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::text: return QStringLiteral("text");
    case Kind::image: return QStringLiteral("image");
    case Kind::shot: return QStringLiteral("shot");
    }
    return {};
}

double BoxItem::currentDate()
{
    return (double(QDateTime::currentMSecsSinceEpoch()) - referenceEpochMs) / 1000.0;
}

const QStringList& BoxItem::imageExtensions()
{
    static const QStringList list{"png", "jpg", "jpeg", "heic", "gif", "tiff", "tif", "webp", "bmp"};
    return list;
}

bool BoxItem::isStoreFileName(const QString& name)
{
    if (name.size() < 38 || name[36] != u'.')
        return false;
    return isCanonicalUuid(QStringView(name).left(36), true) && imageExtensions().contains(name.mid(37));
}

namespace BoxIndex {

QByteArray encode(const QList<BoxItem>& items)
{
    QByteArray out;
    out.reserve(64 + items.size() * 160);
    out += '[';
    bool first = true;
    for (const BoxItem& item : items) {
        if (!first)
            out += ',';
        first = false;
        out += "{\"id\":\"";
        out += item.id.toByteArray(QUuid::WithoutBraces).toUpper();
        out += "\",\"kind\":\"";
        out += BoxItem::rawValue(item.kind).toLatin1();
        out += '"';
        if (item.text) {
            out += ",\"text\":";
            appendString(out, *item.text);
        }
        if (item.file) {
            out += ",\"file\":";
            appendString(out, *item.file);
        }
        out += ",\"date\":";
        appendNumber(out, item.date);
        out += item.pinned ? ",\"pinned\":true" : ",\"pinned\":false";
        if (item.w) {
            out += ",\"w\":";
            appendInteger(out, *item.w);
        }
        if (item.h) {
            out += ",\"h\":";
            appendInteger(out, *item.h);
        }
        out += '}';
    }
    out += ']';
    return out;
}

std::optional<QList<BoxItem>> decode(const QByteArray& json, QString* error)
{
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parse);
    if (parse.error != QJsonParseError::NoError) {
        fail(error, parse.errorString());
        return std::nullopt;
    }
    if (!doc.isArray()) {
        fail(error, "the top level is not an array");
        return std::nullopt;
    }
    const QJsonArray array = doc.array();
    QList<BoxItem> items;
    items.reserve(array.size());
    for (const QJsonValue& value : array) {
        // Every field is read from the record; skip the fresh id and date a default item would draw.
        BoxItem item{.id = QUuid(),
                     .kind = BoxItem::Kind::text,
                     .text = {},
                     .file = {},
                     .date = 0,
                     .pinned = false,
                     .w = {},
                     .h = {}};
        if (!readRecord(value, item, error))
            return std::nullopt;
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace BoxIndex

} // namespace brixol
