#include "stage/StagePanel.h"

#include <QKeyEvent>
#include <QLoggingCategory>

namespace brixol {

namespace {
Q_LOGGING_CATEGORY(lcStagePanel, "brixol.stage")
}

StagePanel::StagePanel(WindowStack& stack, QQmlEngine* engine, StageModel& model, Stage& controller)
    : KeyPanel(stack, engine), controller_(controller)
{
    setTitle("brixol stage");
    setInitialProperties({{"m", QVariant::fromValue(static_cast<QObject*>(&model))},
                          {"c", QVariant::fromValue(static_cast<QObject*>(&controller))}});
    setSource(QUrl("qrc:/qml/stage/StageView.qml"));
    if (status() == QQuickView::Error)
        qCWarning(lcStagePanel) << "the stage view did not load:" << errors();
    // The X window exists from the start, so a showing only maps it.
    create();
}

bool StagePanel::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        // While the stage holds the keyboard, no key reaches anything else.
        if (event->type() == QEvent::KeyPress)
            controller_.key(std::uint8_t(static_cast<QKeyEvent*>(event)->nativeScanCode()));
        event->accept();
        return true;
    }
    return KeyPanel::event(event);
}

} // namespace brixol
