#include "overlay/KeyHudPanel.h"

#include <QLoggingCategory>
#include <QQmlEngine>

namespace brixol {

namespace {
Q_LOGGING_CATEGORY(lcKeyHud, "brixol.keys")
} // namespace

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

} // namespace brixol
