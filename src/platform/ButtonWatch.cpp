#include "platform/ButtonWatch.h"

namespace brixol {

ButtonWatch::~ButtonWatch()
{
    // Subscriptions that outlive the watch find nobody to stop.
    listeners_->owner = nullptr;
}

Subscription ButtonWatch::listen(Handler onPress)
{
    if (!onPress)
        return {};
    if (listeners_->handlers.empty() && !watch(true))
        return {};
    const int id = listeners_->nextId++;
    listeners_->handlers.emplace(id, std::make_shared<Handler>(std::move(onPress)));
    return Subscription([weak = std::weak_ptr<Listeners>(listeners_), id] {
        const auto listeners = weak.lock();
        if (!listeners || !listeners->handlers.erase(id))
            return;
        if (listeners->handlers.empty() && listeners->owner)
            listeners->owner->watch(false);
    });
}

bool ButtonWatch::listening() const
{
    return !listeners_->handlers.empty();
}

void ButtonWatch::report(int button)
{
    // A copy: a handler may stop a listener or add one.
    const auto listeners = listeners_;
    const auto handlers = listeners->handlers;
    for (const auto& [id, handler] : handlers)
        if (listeners->handlers.count(id))
            (*handler)(button);
}

} // namespace brixol
