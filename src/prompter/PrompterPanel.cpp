#include "prompter/PrompterPanel.h"

#include "prompter/PrompterReader.h"

#include <QKeyEvent>
#include <QLoggingCategory>
#include <QQuickItem>
#include <QWheelEvent>

namespace brixol {

namespace {
Q_LOGGING_CATEGORY(lcPrompterPanel, "brixol.prompter")

std::uint8_t modifierBits(Qt::KeyboardModifiers m)
{
    std::uint8_t bits = 0;
    if (m & Qt::ShiftModifier)
        bits |= InputSnapshot::Shift;
    if (m & Qt::ControlModifier)
        bits |= InputSnapshot::Control;
    if (m & Qt::AltModifier)
        bits |= InputSnapshot::Alt;
    if (m & Qt::MetaModifier)
        bits |= InputSnapshot::Super;
    return bits;
}
} // namespace

PrompterPanel::PrompterPanel(WindowStack& stack, QQmlEngine* engine, InputRegion& region, PrompterModel& model,
                             Prompter& controller)
    : KeyPanel(stack, engine), region_(region), controller_(controller)
{
    setFlag(Qt::WindowDoesNotAcceptFocus, false);
    setTitle("brixol prompter");
    resize(int(Prompter::panelWidth), int(Prompter::panelHeight));
    PrompterReader::registerType();
    setInitialProperties({{"m", QVariant::fromValue(static_cast<QObject*>(&model))},
                          {"c", QVariant::fromValue(static_cast<QObject*>(&controller))}});
    setSource(QUrl("qrc:/qml/prompter/PrompterView.qml"));
    if (status() == QQuickView::Error)
        qCWarning(lcPrompterPanel) << "the teleprompter view did not load:" << errors();
}

void PrompterPanel::orderFront()
{
    KeyPanel::orderFront();
    region_.set(*this, QRegion(int(Prompter::margin), int(Prompter::margin), int(Prompter::cardWidth),
                               int(Prompter::cardHeight)));
}

void PrompterPanel::takeFocus()
{
    requestActivate();
}

void PrompterPanel::edit(Edit command)
{
    static const char* const names[] = {"selectAll", "cut", "copy", "paste"};
    if (QQuickItem* root = rootObject())
        QMetaObject::invokeMethod(root, "edit", Q_ARG(QVariant, QString(names[int(command)])));
}

void PrompterPanel::focusEditor()
{
    // The focus chain through the card's scopes is set here; the editor has the keys as soon as
    // the window is active.
    if (QQuickItem* root = rootObject())
        if (auto* editor = root->findChild<QQuickItem*>(QStringLiteral("editor")))
            editor->forceActiveFocus(Qt::OtherFocusReason);
}

bool PrompterPanel::event(QEvent* event)
{
    // The controller sees keys and the wheel before any control of the view does.
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (controller_.key(std::uint8_t(key->nativeScanCode()), modifierBits(key->modifiers()))) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (controller_.wheel(wheel->angleDelta(), wheel->pixelDelta())) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress:
        // A click on the card gives it the keys back.
        if (!isActive())
            requestActivate();
        break;
    default: break;
    }
    return KeyPanel::event(event);
}

} // namespace brixol
