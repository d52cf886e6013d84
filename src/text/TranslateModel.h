#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace brixol {

// The translation card's state, for its view.
class TranslateModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY changed)
    Q_PROPERTY(QString result READ resultText NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool toArabic READ toArabic NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
public:
    // What the card says when no translation can be had.
    static QString unavailableText();

    using QObject::QObject;

    const QString& text() const { return text_; }
    const std::optional<QString>& result() const { return result_; }
    const std::optional<QString>& error() const { return error_; }
    bool shown() const { return shown_; }
    bool toArabic() const { return toArabic_; }
    const QUuid& token() const { return token_; }

    bool hasResult() const { return result_.has_value(); }
    QString resultText() const { return result_.value_or(QString()); }
    bool hasError() const { return error_.has_value(); }
    QString errorText() const { return error_.value_or(QString()); }
    QString label() const;

    // A new text: no result, no error, the direction from its language.
    void start(const QString& text);
    void setResult(const QString& result);
    void setError(const QString& error);
    void setShown(bool shown);
    // A fresh token starts a translation; a result that comes back under an older one is stale.
    QUuid renew();

    // False only for a text whose letters are mostly Arabic.
    static bool towardsArabic(const QString& text);

signals:
    void changed();

private:
    QString text_;
    std::optional<QString> result_;
    std::optional<QString> error_;
    bool shown_ = false;
    QUuid token_ = QUuid::createUuid();
    bool toArabic_ = true;
};

} // namespace brixol
