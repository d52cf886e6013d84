#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace brixol {

// What a notice says: a symbol, a title and an optional one-line subtitle.
struct NoticeText {
    QString icon;
    QString title;
    QString sub;
    bool operator==(const NoticeText&) const = default;
};

// Every notice the program shows.
namespace notices {
// The recognised text was put on the clipboard; its line feeds become spaces in the subtitle.
NoticeText textCopied(const QString& recognised);
NoticeText textNotCopied();
NoticeText noTextInRegion();
NoticeText noTextInImage();
NoticeText selectSentenceFirst();
NoticeText hubHint();
NoticeText selectTextFirst();
NoticeText translationCopied();
// Another program holds the keyboard (a password prompt, a lock screen): no keys were sent.
NoticeText keyboardHeldElsewhere();
} // namespace notices

// The notice on show, for the view; absent between notices.
class NoticeModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool present READ present NOTIFY noticeChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY noticeChanged)
    Q_PROPERTY(QString title READ title NOTIFY noticeChanged)
    Q_PROPERTY(QString sub READ sub NOTIFY noticeChanged)
    Q_PROPERTY(QString id READ idString NOTIFY noticeChanged)
public:
    struct Notice {
        QString icon;
        QString title;
        QString sub; // empty: no second line
        QUuid id;    // fresh for every notice: a new capsule, and its symbol bounces
        bool operator==(const Notice&) const = default;
    };

    using QObject::QObject;

    const std::optional<Notice>& notice() const { return notice_; }
    void setNotice(std::optional<Notice> notice);

    bool present() const { return notice_.has_value(); }
    QString icon() const { return notice_ ? notice_->icon : QString(); }
    // As given: a Latin text keeps its own (left-to-right) paragraph direction; the view aligns
    // every line to the right edge of the capsule.
    QString title() const { return notice_ ? notice_->title : QString(); }
    QString sub() const { return notice_ ? notice_->sub : QString(); }
    QString idString() const { return notice_ ? notice_->id.toString(QUuid::WithoutBraces) : QString(); }

signals:
    void noticeChanged();

private:
    std::optional<Notice> notice_;
};

} // namespace brixol
