#pragma once

#include <QColor>
#include <QImage>
#include <QQuickImageProvider>
#include <QString>

namespace brixol {

// The interface's symbols: each symbol name maps to one vendored SVG drawn in a given colour.
struct Icons {
    // The resource path of a symbol's SVG, or empty for a name with no icon.
    static QString file(const QString& symbol);
    static QImage render(const QString& symbol, QSize size, const QColor& color);
    static QStringList symbols();
};

// "image://icon/<symbol>?color=<#rrggbb>" for the views.
class IconProvider : public QQuickImageProvider {
public:
    IconProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

} // namespace brixol
