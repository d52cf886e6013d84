#pragma once

#include "platform/Clipboard.h"

#include <QHash>
#include <QObject>

#include <chrono>
#include <memory>

namespace brixol {

// The CLIPBOARD selection, and PRIMARY for a paste. Our own content is written and served through QClipboard; the
// content of other clients is read on connections of our own, never through Qt: Qt waits up to five seconds for each
// answer of an owner, on the main thread, and its text fields ask whether they could paste at every change. So
// QClipboard's change signals are silenced, and the changes are counted from XFixes selection events on a thread of our
// own, which also reads whole contents for `capture` with an overall deadline and size caps.
class QtClipboard final : public QObject, public Clipboard {
    Q_OBJECT
public:
    // The longest a read on the calling thread waits for another client, for one whole read.
    static constexpr std::chrono::milliseconds maxWait{100};
    // The longest a capture may take, off the main thread, and the longest one answer may take.
    static constexpr std::chrono::milliseconds captureTime{3000};
    static constexpr std::chrono::milliseconds answerTime{1000};
    // Targets beyond these are not looked at: no owner of this world offers that many.
    static constexpr qsizetype maxTargets = 4096;
    // Bytes of one type a read on the calling thread takes at most.
    static constexpr qint64 maxReadBytes = qint64(64) << 20;

    explicit QtClipboard(QObject* parent = nullptr);
    ~QtClipboard() override;

    std::uint64_t changeCount() const override { return count_; }
    QStringList types() const override;
    std::optional<QString> text() const override;
    QList<QUrl> urls() const override;
    QImage image() const override;
    void capture(QObject* context, const ClipboardLimits& limits, std::function<void(ClipboardContent)> done) override;
    void pasteText(QObject* context, Source from, qint64 maxBytes,
                   std::function<void(std::optional<QString>)> done) override;
    void setText(const QString& text) override;
    void setImage(const QImage& image) override;
    std::optional<QByteArray> data(const QString& type) const override;
    void setData(const std::vector<std::pair<QString, QByteArray>>& formats) override;
    void clear() override;

private:
    class Reader;
    class Watcher;
    struct Pending {
        QPointer<QObject> context;
        std::function<void(ClipboardContent)> done;
    };

    bool readsThroughQt() const;
    std::optional<QByteArray> fetch(const QByteArray& target) const;
    void wroteOurOwn();
    void ownerChanged(quint32 owner);
    void captured(quint64 id, ClipboardContent content);

    std::uint64_t count_ = 0;
    quint32 ownWindow_ = 0;    // the window Qt owns the selection by, once known
    bool clearedByUs_ = false; // the next report of no owner is our own clear()
    std::unique_ptr<Reader> reader_;
    std::unique_ptr<Watcher> watcher_;
    quint64 nextCapture_ = 0;
    QHash<quint64, Pending> pending_;
    mutable std::uint64_t gaveUpOn_ = ~std::uint64_t(0);
    mutable std::uint64_t typesOf_ = ~std::uint64_t(0);
    mutable QStringList types_;
};

} // namespace brixol
