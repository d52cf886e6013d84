#pragma once

#include <QString>

#include <functional>

namespace brixol {

// Watches one folder for files that are finished: written and closed, or moved in whole (a file
// still being written is not reported), and for folders that appear in it.
class DirectoryWatch {
public:
    virtual ~DirectoryWatch() = default;

    // Replaces any earlier watch. `onChange` runs on the main thread after events, once for the
    // events that arrive together (a burst of files may be one call). False (and no watch) when
    // the folder cannot be watched, for example because it does not exist.
    virtual bool watch(const QString& dir, std::function<void()> onChange) = 0;
    virtual void cancel() = 0;
    // Whether the watch is still in place; it ends when the folder is removed or renamed.
    virtual bool watching() const = 0;
};

} // namespace brixol
