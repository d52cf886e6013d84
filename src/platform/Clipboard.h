#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <optional>

namespace brixol {

// The desktop's clipboard (the CLIPBOARD selection; the PRIMARY selection is never looked at, or
// every selected word would count as a copy). Read on the main thread.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    // Grows whenever the clipboard gets new content, including the program's own writes (counted
    // at once, so the value read right after a write names that write). Cheap: no round trip.
    virtual std::uint64_t changeCount() const = 0;

    // The MIME types offered for the current content, as the owner names them.
    virtual QStringList types() const = 0;
    // The plain text, when text is offered.
    virtual std::optional<QString> text() const = 0;
    // Every URL of the offered URI list, in the owner's order; local or not.
    virtual QList<QUrl> urls() const = 0;
    // The offered image (PNG, else TIFF, JPEG or BMP), decoded; null when there is none or it does
    // not decode.
    virtual QImage image() const = 0;

    // Replace the content; the change counts as the program's own.
    virtual void setText(const QString& text) = 0;
    virtual void setImage(const QImage& image) = 0;
};

} // namespace brixol
