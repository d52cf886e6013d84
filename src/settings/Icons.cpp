#include "settings/Icons.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QUrlQuery>

#include <map>

namespace brixol {

namespace {

const std::map<QString, QString>& table()
{
    static const std::map<QString, QString> t{
        {"arrow.up.right", "arrow-up-right"},
        {"highlighter", "highlighter"},
        {"pencil.tip", "pencil"},
        {"rectangle", "rectangle-horizontal"},
        {"rectangle.dashed", "square-dashed"},
        {"underline", "underline"},
        {"wand.and.stars", "wand-sparkles"},
        {"arrow.uturn.backward", "undo-2"},
        {"trash", "trash-2"},
        {"xmark", "x"},
        {"doc.on.doc.fill", "copy"},
        {"text.viewfinder", "scan-text"},
        {"textformat.size.larger", "a-large-small"},
        // Linux keyboards have no command key: the hub's hint and the keystroke tile show a keyboard.
        {"command", "brixol/keyboard"},
        {"character.bubble", "message-square-text"},
        {"translate", "languages"},
        // The settings panel.
        {"text.line.first.and.arrowtriangle.forward", "scroll-text"},
        {"cursorarrow.rays", "mouse-pointer-2"},
        {"circle.circle", "circle-dot"},
        {"cursorarrow.click.2", "mouse-pointer-click"},
        {"speaker.wave.2.fill", "volume-2"},
        {"scribble.variable", "signature"},
        {"dot.radiowaves.left.and.right", "radio"},
        {"flashlight.on.fill", "flashlight"},
        {"plus.magnifyingglass", "zoom-in"},
        {"hand.raised.fill", "hand"},
        {"character.cursor.ibeam", "text-cursor-input"},
        {"tray.full", "inbox"},
        {"chevron.left", "chevron-left"},
        {"checkmark", "check"},
        {"character.textbox", "text-select"},
        // The teleprompter's bar and badge.
        {"play.fill", "play"},
        {"pause.fill", "pause"},
        {"backward.end.fill", "skip-back"},
        {"tortoise.fill", "turtle"},
        {"hare.fill", "rabbit"},
        {"textformat.size.smaller", "a-arrow-down"},
        {"eye.slash.fill", "eye-off"},
        {"eye", "eye"},
        {"pencil", "pencil"},
        // The clipboard box and its saved toast.
        {"tray", "inbox"},
        {"pin.fill", "pin"},
        {"checkmark.circle.fill", "circle-check"},
    };
    return t;
}

} // namespace

QString Icons::file(const QString& symbol)
{
    const auto it = table().find(symbol);
    if (it == table().end())
        return {};
    // Most symbols come from the Lucide set; a name with a folder is one of our own drawings.
    const QString name = it->second.contains('/') ? it->second : "lucide/" + it->second;
    return ":/icons/" + name + ".svg";
}

QStringList Icons::symbols()
{
    QStringList out;
    for (const auto& [symbol, file] : table())
        out << symbol;
    return out;
}

QImage Icons::render(const QString& symbol, QSize size, const QColor& color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QFile f(file(symbol));
    if (!f.open(QIODevice::ReadOnly))
        return image;
    // The set draws with stroke="currentColor"; the renderer has no current colour, so name it.
    QByteArray svg = f.readAll();
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(svg);
    QPainter p(&image);
    p.setOpacity(color.alphaF());
    renderer.render(&p);
    return image;
}

IconProvider::IconProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage IconProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const int q = id.indexOf('?');
    const QString symbol = id.left(q);
    const QUrlQuery query(q < 0 ? QString() : id.mid(q + 1));
    const QColor color(query.hasQueryItem("color") ? query.queryItemValue("color") : QString("#000000"));
    const QSize s = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(24, 24);
    if (size)
        *size = s;
    return Icons::render(symbol, s, color);
}

} // namespace brixol
