#include "overlay/KeyHudPanel.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QScreen>

#include <cmath>

namespace brixol {

namespace {
Q_LOGGING_CATEGORY(lcKeyHud, "brixol.keys")
}

KeyHudPanel::KeyHudPanel(WindowStack& stack, QQmlEngine* engine, KeyModel& model) : FloatingPanel(stack, engine)
{
    // The audience sees the capsule; the presenter's clicks go to whatever lies beneath it.
    setFlag(Qt::WindowTransparentForInput, true);
    setTitle("brixol keys");
    resize(int(Keystrokes::panelWidth), int(Keystrokes::panelHeight));
    setInitialProperties({{"m", QVariant::fromValue(static_cast<QObject*>(&model))}});
    setSource(QUrl("qrc:/qml/overlay/KeyHUD.qml"));
    if (status() == QQuickView::Error)
        qCWarning(lcKeyHud) << "the keystroke view did not load:" << errors();
}

QRect KeyHudPanel::toX(const Rect& frame, const QRect& primaryGeometry)
{
    const double primaryBottom = primaryGeometry.y() + primaryGeometry.height();
    return QRect(int(std::lround(primaryGeometry.x() + frame.x)),
                 int(std::lround(primaryBottom - frame.y - frame.height)), int(std::lround(frame.width)),
                 int(std::lround(frame.height)));
}

void KeyHudPanel::setFrame(const Rect& frame)
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return;
    setGeometry(toX(frame, primary->geometry()));
}

} // namespace brixol
