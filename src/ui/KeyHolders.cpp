#include "ui/KeyHolders.h"

#include <QLoggingCategory>

#include <algorithm>

namespace brixol {

namespace {

Q_LOGGING_CATEGORY(lcKeys, "brixol.ui")

bool grabWithQt(QWindow& window, bool on)
{
    return window.setKeyboardGrabEnabled(on);
}

} // namespace

KeyHolders& KeyHolders::shared()
{
    static KeyHolders holders;
    return holders;
}

KeyHolders::KeyHolders(Grab grab) : grab_(grab ? std::move(grab) : Grab(grabWithQt)) {}

void KeyHolders::setGrab(Grab grab)
{
    grab_ = grab ? std::move(grab) : Grab(grabWithQt);
}

void KeyHolders::prune()
{
    std::erase_if(holders_, [](const QPointer<QWindow>& w) { return w.isNull(); });
}

bool KeyHolders::take(QWindow& window)
{
    prune();
    if (!window.isVisible() || !grab_(window, true)) {
        qCDebug(lcKeys) << window.title() << "could not take the keyboard";
        return false;
    }
    std::erase(holders_, QPointer<QWindow>(&window));
    holders_.emplace_back(&window);
    grabbed_ = true;
    return true;
}

void KeyHolders::resign(QWindow& window)
{
    prune();
    const auto at = std::find(holders_.begin(), holders_.end(), QPointer<QWindow>(&window));
    if (at == holders_.end())
        return;
    const bool hadGrab = grabbed_ && at + 1 == holders_.end();
    holders_.erase(at);
    if (!hadGrab)
        return;
    grabbed_ = false;
    // Newest first; a holder hidden meanwhile is no holder any more.
    while (!holders_.empty()) {
        QWindow& next = *holders_.back();
        if (next.isVisible() && grab_(next, true)) {
            grabbed_ = true;
            return;
        }
        qCDebug(lcKeys) << next.title() << "could not take the keyboard back";
        holders_.pop_back();
    }
    grab_(window, false);
}

bool KeyHolders::holds(const QWindow& window) const
{
    return grabbed_ && !holders_.empty() && holders_.back() == &window;
}

bool KeyHolders::contains(const QWindow& window) const
{
    return std::find(holders_.begin(), holders_.end(), QPointer<QWindow>(const_cast<QWindow*>(&window))) !=
           holders_.end();
}

QWindow* KeyHolders::current() const
{
    return grabbed_ && !holders_.empty() ? holders_.back().data() : nullptr;
}

} // namespace brixol
