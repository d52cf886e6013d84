#include "platform/linux/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace brixol {

namespace {

const QMimeData* current()
{
    return QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
}

} // namespace

QtClipboard::QtClipboard(QObject* parent) : QObject(parent)
{
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard)
            ++count_;
    });
}

QStringList QtClipboard::types() const
{
    const QMimeData* data = current();
    return data ? data->formats() : QStringList();
}

std::optional<QString> QtClipboard::text() const
{
    const QMimeData* data = current();
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

QList<QUrl> QtClipboard::urls() const
{
    const QMimeData* data = current();
    return data && data->hasUrls() ? data->urls() : QList<QUrl>();
}

QImage QtClipboard::image() const
{
    const QMimeData* data = current();
    if (!data)
        return {};
    const QStringList offered = data->formats();
    for (const char* type : {"image/png", "image/tiff", "image/jpeg", "image/bmp"}) {
        if (!offered.contains(QLatin1String(type)))
            continue;
        QImage image = QImage::fromData(data->data(QLatin1String(type)));
        if (!image.isNull())
            return image;
    }
    return {};
}

void QtClipboard::setText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void QtClipboard::setImage(const QImage& image)
{
    QGuiApplication::clipboard()->setImage(image, QClipboard::Clipboard);
}

std::optional<QByteArray> QtClipboard::data(const QString& type) const
{
    const QMimeData* mime = current();
    if (!mime || !mime->hasFormat(type))
        return std::nullopt;
    return mime->data(type);
}

void QtClipboard::setData(const std::vector<std::pair<QString, QByteArray>>& formats)
{
    auto* mime = new QMimeData;
    for (const auto& [type, bytes] : formats)
        mime->setData(type, bytes);
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
}

void QtClipboard::clear()
{
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}

} // namespace brixol
