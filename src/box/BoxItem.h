#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace brixol {

// One entry of the clipboard history. Two items are equal only when every field is; the store
// finds the entry a caller means by that full equality, so a copy taken before a change of date
// or pin no longer matches.
struct BoxItem {
    enum class Kind { text, image, shot };

    QUuid id = QUuid::createUuid();
    Kind kind = Kind::text;
    std::optional<QString> text; // exactly as copied, not trimmed
    std::optional<QString> file; // bare name inside the box folder
    double date = currentDate(); // seconds since 2001-01-01 UTC: capture or last use
    bool pinned = false;
    std::optional<qint64> w;
    std::optional<qint64> h;

    friend bool operator==(const BoxItem&, const BoxItem&) = default;

    static std::optional<Kind> kindFromRaw(QStringView raw);
    static QString rawValue(Kind kind);
    static double currentDate();

    // The extensions accepted anywhere as images, lower case, in order.
    static const QStringList& imageExtensions();
    // Whether `name` has the form of a file the store itself creates: an upper-case UUID, a full
    // stop and an image extension. Nothing else is ever opened or deleted inside the folder.
    static bool isStoreFileName(const QString& name);
};

// The persisted history: a compact JSON array, one object per entry, keys in a fixed order.
namespace BoxIndex {

QByteArray encode(const QList<BoxItem>& items);

// Strict: any record that breaks a rule makes the whole index unreadable (nullopt, with the
// reason in `error`), so a damaged file is never half taken.
std::optional<QList<BoxItem>> decode(const QByteArray& json, QString* error = nullptr);

} // namespace BoxIndex

} // namespace brixol

Q_DECLARE_METATYPE(brixol::BoxItem)
