#pragma once

#include <QFont>
#include <QObject>
#include <QStringList>

namespace brixol {

// The interface font: the bundled Noto Sans Arabic faces (Regular, Medium, Bold, Black), with
// the bundled DejaVu Sans for Latin letters and symbols such as ⌃ ⇧ ⌘. Sizes are pixels.
struct Font_ {
    static constexpr const char* family = "Noto Sans Arabic";
    static constexpr const char* fallback = "DejaVu Sans";

    static QFont head(double size, const QString& weight = "Bold");
    static QFont body(double size, const QString& weight = "Medium");
    static QFont mono(double size);
    // The face of a value text: the monospaced one for digits and Latin values, the interface face
    // for a value with Arabic letters, which the monospaced face draws letter by letter at a fixed
    // width.
    static QFont value(const QString& text, double size);

    // "Regular", "Medium", "Bold", "Black"; anything else is read as "Regular".
    static QFont::Weight weightOf(const QString& weight);

    // Adds the bundled faces to the application's fonts. Returns what failed, empty when all is well.
    static QStringList registerBundled();
};

// Font_ for the views.
class FontMaker : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE QFont head(qreal size, const QString& weight = "Bold") const { return Font_::head(size, weight); }
    Q_INVOKABLE QFont body(qreal size, const QString& weight = "Medium") const { return Font_::body(size, weight); }
    Q_INVOKABLE QFont mono(qreal size) const { return Font_::mono(size); }
    Q_INVOKABLE QFont value(const QString& text, qreal size) const { return Font_::value(text, size); }
};

} // namespace brixol
