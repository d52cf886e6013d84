#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace brixol {

// Cancels its subscription when destroyed. Move-only; keep it as long as the reaction should live.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            reset();
            cancel_ = std::exchange(other.cancel_, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    // Whether there is anything to cancel.
    explicit operator bool() const { return bool(cancel_); }

    void reset()
    {
        if (cancel_)
            std::exchange(cancel_, {})();
    }

private:
    std::function<void()> cancel_;
};

using SubscriptionBag = std::vector<Subscription>;

// A value that announces every assignment to its subscribers, before it is stored, and whether
// or not it changed. Subscribers that care about real changes filter repeats themselves.
template <class T> class Published {
public:
    using Handler = std::function<void(const T&)>;

    explicit Published(T initial = T{}) : value_(std::move(initial)) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& value() const { return value_; }

    // Sets the value without announcing it (initial defaults).
    void setSilently(T v) { value_ = std::move(v); }

    void assign(T v)
    {
        // A copy, so a handler may subscribe or cancel while being called.
        const auto handlers = subscribers_->handlers;
        for (const auto& [id, handler] : handlers)
            if (subscribers_->handlers.count(id))
                (*handler)(v);
        value_ = std::move(v);
    }

    Subscription subscribe(Handler handler)
    {
        const int id = subscribers_->nextId++;
        subscribers_->handlers.emplace(id, std::make_shared<Handler>(std::move(handler)));
        std::weak_ptr<Subscribers> weak = subscribers_;
        return Subscription([weak, id] {
            if (auto s = weak.lock())
                s->handlers.erase(id);
        });
    }

private:
    struct Subscribers {
        int nextId = 0;
        std::map<int, std::shared_ptr<Handler>> handlers;
    };
    T value_;
    std::shared_ptr<Subscribers> subscribers_ = std::make_shared<Subscribers>();
};

} // namespace brixol
