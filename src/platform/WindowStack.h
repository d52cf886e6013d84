#pragma once

#include <QPointer>
#include <QWindow>

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace brixol {

// Keeps the program's windows in levels: every window of a higher level lies above every window
// of a lower one. X has no window levels, so the order is re-asserted whenever a window shows or
// is raised: lower levels are raised first, the highest last.
//
// It is also the registry of the program's own windows: the screen capture leaves them out and
// the keystroke display ignores keys typed into them. Add a window once its flags are set.
class WindowStack {
public:
    using Raise = std::function<void(QWindow*)>;

    explicit WindowStack(Raise raise);

    void add(QWindow* window, int level);
    void remove(QWindow* window);
    // Puts `window` on top of its own level and restacks everything.
    void raise(QWindow* window);
    void restack();

    // Bottom to top, visible or not.
    std::vector<QWindow*> order() const;

    // The native ids of every window added and not yet removed or destroyed. Safe to call from
    // any thread.
    std::vector<std::uint32_t> ownWindowIds() const;
    bool isOwnWindow(std::uint32_t id) const;

private:
    struct Entry {
        QPointer<QWindow> window;
        int level;
    };
    void prune();

    void publishIds();

    Raise raise_;
    std::vector<Entry> entries_; // sorted by level, then by last raise
    mutable std::mutex idsMutex_;
    std::vector<std::uint32_t> ids_;
};

} // namespace brixol
