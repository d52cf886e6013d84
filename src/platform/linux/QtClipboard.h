#pragma once

#include "platform/Clipboard.h"

#include <QObject>

#include <chrono>
#include <memory>

namespace brixol {

// The CLIPBOARD selection through QClipboard. On X11, Qt's xcb plugin subscribes to XFixes
// selection-owner events for CLIPBOARD and reports each new owner from another client (and each
// write of our own, at once) as a change; those reports feed the change counter, so reading the
// counter costs no round trip and the content Qt hands out afterwards is already the new owner's.
//
// Content of another client is read on a connection of our own, not through Qt: no wait for the
// owner lasts longer than `maxWait`, and content whose owner did not answer in time is skipped.
class QtClipboard final : public QObject, public Clipboard {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds maxWait{100};

    explicit QtClipboard(QObject* parent = nullptr);
    ~QtClipboard() override;

    std::uint64_t changeCount() const override { return count_; }
    QStringList types() const override;
    std::optional<QString> text() const override;
    QList<QUrl> urls() const override;
    QImage image() const override;
    void setText(const QString& text) override;
    void setImage(const QImage& image) override;
    std::optional<QByteArray> data(const QString& type) const override;
    void setData(const std::vector<std::pair<QString, QByteArray>>& formats) override;
    void clear() override;

private:
    class Reader;
    bool readsThroughQt() const;
    std::optional<QByteArray> fetch(const QByteArray& target) const;

    std::uint64_t count_ = 0;
    std::unique_ptr<Reader> reader_;
    mutable std::uint64_t gaveUpOn_ = ~std::uint64_t(0);
    mutable std::uint64_t typesOf_ = ~std::uint64_t(0);
    mutable QStringList types_;
};

} // namespace brixol
