#pragma once

#include <QPointer>
#include <QWindow>

#include <functional>
#include <vector>

namespace brixol {

// Keeps the program's windows in levels: every window of a higher level lies above every window
// of a lower one. X has no window levels, so the order is re-asserted whenever a window shows or
// is raised: lower levels are raised first, the highest last.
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

private:
    struct Entry {
        QPointer<QWindow> window;
        int level;
    };
    void prune();

    Raise raise_;
    std::vector<Entry> entries_; // sorted by level, then by last raise
};

} // namespace brixol
