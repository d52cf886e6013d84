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
    // The longest a capture may take, off the main thread, and the longest one answer may take.
    static constexpr std::chrono::milliseconds captureTime{3000};
    static constexpr std::chrono::milliseconds answerTime{1000};
    // Targets beyond these are not looked at: no owner of this world offers that many.
    static constexpr qsizetype maxTargets = 4096;

    explicit QtClipboard(QObject* parent = nullptr);
    ~QtClipboard() override;

    std::uint64_t changeCount() const override { return count_; }
    void setOnChanged(std::function<void()> onChanged) override;
    void capture(QObject* context, const ClipboardLimits& limits, std::function<void(ClipboardContent)> done) override;
    bool setText(const QString& text) override;
    bool setImage(const QImage& image) override;
    bool setData(const std::vector<std::pair<QString, QByteArray>>& formats) override;
    void pasteText(QObject* context, Source from, qint64 maxBytes,
                   std::function<void(std::optional<QString>)> done) override;
    void clear() override;

private:
    class Reader;
    class Watcher;
    struct Pending {
        QPointer<QObject> context;
        std::function<void(ClipboardContent)> done;
    };

    bool readsThroughQt() const;
    void grew(); // the count, then the watcher
    bool write(QMimeData* mime);
    void ownerChanged(quint32 owner);
    void captured(quint64 id, ClipboardContent content);

    std::uint64_t count_ = 0;
    std::function<void()> onChanged_;
    quint32 ownWindow_ = 0;          // the window Qt owns the selection by, once known
    bool clearedByUs_ = false;       // the next report of no owner is our own clear()
    std::unique_ptr<Reader> reader_; // the main thread's: asks the server only, never an owner
    std::unique_ptr<Watcher> watcher_;
    quint64 nextCapture_ = 0;
    QHash<quint64, Pending> pending_;
};

} // namespace brixol
