#include "overlay/KeyHudPanel.h"

#include <QLoggingCategory>
#include <QQmlEngine>

#include <chrono>

namespace brixol {

namespace {
Q_LOGGING_CATEGORY(lcKeyHud, "brixol.keys")
// One line for each frame that shows a combination the frame before did not, with the steady
// clock's time: the keystroke benchmark matches them with the keys it typed.
Q_LOGGING_CATEGORY(lcKeyFrames, "brixol.keys.frames")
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

    if (lcKeyFrames().isDebugEnabled()) {
        connect(&model, &KeyModel::comboChanged, this, [this, &model] {
            if (model.present())
                ++shown_;
        });
        connect(this, &QQuickWindow::frameSwapped, this, [this] {
            if (shown_ == framed_)
                return;
            framed_ = shown_;
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            qCDebug(lcKeyFrames, "frame %llu %lld", static_cast<unsigned long long>(framed_),
                    static_cast<long long>(std::chrono::nanoseconds(now).count()));
        });
    }
}

} // namespace brixol
