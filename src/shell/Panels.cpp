#include "shell/Panels.h"

#include "shell/AppDelegate.h"

namespace brixol {

namespace {
constexpr Qt::WindowFlags panelFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                                       Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                                       Qt::NoDropShadowWindowHint;
}

ToolPanel::ToolPanel(WindowStack& stack, int level, QQmlEngine* engine) : QQuickView(engine, nullptr), stack_(stack)
{
    setFlags(panelFlags);
    setColor(Qt::transparent);
    setResizeMode(QQuickView::SizeRootObjectToView);
    stack_.add(this, level);
}

ToolPanel::~ToolPanel()
{
    stack_.remove(this);
}

void ToolPanel::orderFront()
{
    show();
    stack_.raise(this);
}

void ToolPanel::orderOut()
{
    hide();
}

FloatingPanel::FloatingPanel(WindowStack& stack, QQmlEngine* engine) : ToolPanel(stack, AppDelegate::aboveLevel, engine)
{}

KeyPanel::KeyPanel(WindowStack& stack, QQmlEngine* engine) : ToolPanel(stack, AppDelegate::aboveLevel, engine) {}

void KeyPanel::makeKey()
{
    if (!isVisible())
        return;
    requestActivate();
    key_ = setKeyboardGrabEnabled(true) || key_;
}

void KeyPanel::hideEvent(QHideEvent* event)
{
    if (key_)
        setKeyboardGrabEnabled(false);
    key_ = false;
    ToolPanel::hideEvent(event);
}

} // namespace brixol
