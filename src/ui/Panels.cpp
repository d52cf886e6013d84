#include "ui/Panels.h"

#include "ui/KeyHolders.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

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

void ToolPanel::setFrame(const Rect& frame)
{
    frame_ = frame;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return;
    setGeometry(toX(frame, primary->geometry()));
}

QRect ToolPanel::toX(const Rect& frame, const QRect& primaryGeometry)
{
    const double primaryBottom = primaryGeometry.y() + primaryGeometry.height();
    return QRect(int(std::lround(primaryGeometry.x() + frame.x)),
                 int(std::lround(primaryBottom - frame.y - frame.height)), int(std::lround(frame.width)),
                 int(std::lround(frame.height)));
}

Rect ToolPanel::fromX(const QRect& rect, const QRect& primaryGeometry)
{
    const double primaryBottom = primaryGeometry.y() + primaryGeometry.height();
    return Rect{double(rect.x() - primaryGeometry.x()), primaryBottom - rect.y() - rect.height(), double(rect.width()),
                double(rect.height())};
}

FloatingPanel::FloatingPanel(WindowStack& stack, QQmlEngine* engine) : ToolPanel(stack, aboveLevel, engine) {}

KeyPanel::KeyPanel(WindowStack& stack, QQmlEngine* engine) : ToolPanel(stack, aboveLevel, engine) {}

KeyPanel::~KeyPanel()
{
    resignKey();
}

bool KeyPanel::makeKey()
{
    return KeyHolders::shared().take(*this);
}

void KeyPanel::resignKey()
{
    KeyHolders::shared().resign(*this);
}

bool KeyPanel::isKey() const
{
    return KeyHolders::shared().holds(*this);
}

void KeyPanel::hideEvent(QHideEvent* event)
{
    resignKey();
    ToolPanel::hideEvent(event);
}

} // namespace brixol
