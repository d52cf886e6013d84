#include "platform/WindowStack.h"

#include <algorithm>

namespace brixol {

WindowStack::WindowStack(Raise raise) : raise_(std::move(raise)) {}

void WindowStack::add(QWindow* window, int level)
{
    remove(window);
    // After the last entry of the same level: a new window starts at the top of its level.
    const auto at =
        std::upper_bound(entries_.begin(), entries_.end(), level, [](int l, const Entry& e) { return l < e.level; });
    entries_.insert(at, Entry{window, level});
    publishIds();
}

void WindowStack::remove(QWindow* window)
{
    std::erase_if(entries_, [window](const Entry& e) { return e.window == window || !e.window; });
    publishIds();
}

void WindowStack::raise(QWindow* window)
{
    const auto it =
        std::find_if(entries_.begin(), entries_.end(), [window](const Entry& e) { return e.window == window; });
    if (it != entries_.end()) {
        const int level = it->level;
        entries_.erase(it);
        add(window, level);
    }
    restack();
}

void WindowStack::restack()
{
    prune();
    for (const Entry& e : entries_)
        if (e.window->isVisible())
            raise_(e.window);
}

std::vector<QWindow*> WindowStack::order() const
{
    std::vector<QWindow*> out;
    for (const Entry& e : entries_)
        if (e.window)
            out.push_back(e.window);
    return out;
}

void WindowStack::publishIds()
{
    std::vector<std::uint32_t> ids;
    for (const Entry& e : entries_)
        if (e.window)
            ids.push_back(std::uint32_t(e.window->winId()));
    const std::lock_guard lock(idsMutex_);
    ids_ = std::move(ids);
}

std::vector<std::uint32_t> WindowStack::ownWindowIds() const
{
    const std::lock_guard lock(idsMutex_);
    return ids_;
}

bool WindowStack::isOwnWindow(std::uint32_t id) const
{
    const std::lock_guard lock(idsMutex_);
    return std::find(ids_.begin(), ids_.end(), id) != ids_.end();
}

void WindowStack::prune()
{
    std::erase_if(entries_, [](const Entry& e) { return !e.window; });
}

} // namespace brixol
