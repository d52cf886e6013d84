#pragma once

#include "core/Geometry.h"

#include <QObject>
#include <QString>

#include <optional>

namespace brixol {

// What the stage shows: the text (none while closed or closing) and how its card lays it out.
class StageModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool present READ present NOTIFY textChanged)
    Q_PROPERTY(QString text READ plainText NOTIFY textChanged)
    // The text as displayed: led by its direction mark, cut to fit when it must be.
    Q_PROPERTY(QString displayText READ displayText NOTIFY layoutChanged)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY layoutChanged)
    Q_PROPERTY(double fontSize READ fontSize NOTIFY layoutChanged)
    Q_PROPERTY(double lineHeight READ lineHeight NOTIFY layoutChanged)
    Q_PROPERTY(double cardWidth READ cardWidth NOTIFY layoutChanged)
    Q_PROPERTY(double cardHeight READ cardHeight NOTIFY layoutChanged)
    Q_PROPERTY(double textWidth READ textWidth NOTIFY layoutChanged)
public:
    using QObject::QObject;

    const std::optional<QString>& text() const { return text_; }
    void setText(std::optional<QString> t);
    bool present() const { return text_.has_value(); }
    QString plainText() const { return text_.value_or(QString()); }

    struct Layout {
        QString displayText;
        bool rightToLeft = false;
        double fontSize = 88;
        double lineHeight = 0;
        Size card;
        double textWidth = 0;
    };
    void setLayout(Layout l);
    QString displayText() const { return layout_.displayText; }
    bool rightToLeft() const { return layout_.rightToLeft; }
    double fontSize() const { return layout_.fontSize; }
    double lineHeight() const { return layout_.lineHeight; }
    double cardWidth() const { return layout_.card.width; }
    double cardHeight() const { return layout_.card.height; }
    double textWidth() const { return layout_.textWidth; }

signals:
    void textChanged();
    void layoutChanged();

private:
    std::optional<QString> text_;
    Layout layout_;
};

} // namespace brixol
