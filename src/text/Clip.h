#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace brixol {

class Clipboard;
class Keys;
class Scheduler;

// Everything the clipboard held, to give back after the text tools borrowed it. In memory only.
struct ClipSnapshot {
    struct Item {
        std::vector<std::pair<QString, QByteArray>> formats; // in the owner's order
        bool operator==(const Item&) const = default;
    };
    std::vector<Item> items; // X11's clipboard holds one item, or none
    // A password manager's or otherwise concealed content: never published again, so the
    // restore leaves the clipboard empty.
    bool concealed = false;

    bool operator==(const ClipSnapshot&) const = default;
};

// The clipboard borrowed by the text tools: copy the selection of the focused program, paste a
// text into it, and give the user's content back.
//
// A borrowing is a transaction, from its snapshot to its restore; one at a time, or the second
// would snapshot the first one's copy and the user's content would be lost.
class Clip : public QObject {
    Q_OBJECT
public:
    struct Services {
        Clipboard& clipboard;
        Keys& keys;
        Scheduler& scheduler;
        std::function<void(double)> pauseBox; // keeps the clipboard box from recording our writes
    };

    static constexpr qint64 maxSnapshotBytes = qint64(32) << 20;
    static constexpr double maxSnapshotSeconds = 0.3;
    // A selection's text longer than this is no text for the tools (UTF-8 bytes).
    static constexpr qint64 maxTextBytes = qint64(1) << 20;
    static constexpr double firstPoll = 0.03;
    static constexpr double pollInterval = 0.025;
    static constexpr int maxChecks = 13; // the 13th unchanged poll, 0.33 s in, gives up
    static constexpr double restoreDelay = 0.4;
    static constexpr double writeRetry = 0.05;
    static constexpr int maxWriteTries = 5;
    static constexpr double boxPause = 2.0;

    explicit Clip(Services services, QObject* parent = nullptr);

    // ---- The transaction ----
    // Opens a transaction and takes its snapshot, read off the main thread; `ready` runs once the
    // snapshot is held (on this thread, unless `context` or this object is gone, in which case the
    // transaction closes, nothing touched). False, with nothing touched and `ready` never run,
    // while another transaction is open, including one whose snapshot is still being read.
    bool begin(QObject* context, std::function<void()> ready);
    bool busy() const { return open_; }
    const ClipSnapshot& held() const { return held_; }
    // Gives the snapshot back and closes the transaction.
    void end();
    // Pastes `text` and gives the snapshot back `restoreDelay` later, closing the transaction
    // then; the restore is skipped when another program took the clipboard meanwhile (the
    // user's newer copy wins). A write the desktop refuses is tried again a few times; when it
    // never takes, nothing is pasted. `done` runs when the transaction is closed.
    void pasteAndEnd(const QString& text, std::function<void()> done = {});

    // ---- The steps ----
    // Every type and its bytes, bounded in total bytes and reading time; a concealed content is
    // not read at all. `done` runs as the clipboard's capture answers (unless this object is gone).
    void snapshot(std::function<void(ClipSnapshot)> done);
    // Replaces the clipboard by the snapshot; an empty or concealed snapshot leaves it empty.
    void restore(const ClipSnapshot& snapshot);
    // Copies the focused program's selection and hands its plain text, or nothing, to `done`
    // (always once, on the main thread, unless this object is gone): nothing when no copy key
    // could be posted, when the clipboard stays unchanged for 13 polls, or when the new content
    // holds no text (or one longer than `maxTextBytes`).
    void grabSelection(std::function<void(std::optional<QString>)> done);

private:
    void write(const QString& text, int tries, std::function<void()> done);
    void poll(std::uint64_t start, int checks, std::function<void(std::optional<QString>)> done);

    Services s_;
    bool open_ = false;
    ClipSnapshot held_;
};

} // namespace brixol
