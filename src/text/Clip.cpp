#include "text/Clip.h"

#include "core/Scheduler.h"
#include "platform/Clipboard.h"
#include "text/Keys.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

namespace brixol {

Q_LOGGING_CATEGORY(lcClip, "brixol.text.clip")

Clip::Clip(Services services, QObject* parent) : QObject(parent), s_(std::move(services)) {}

bool Clip::begin(QObject* context, std::function<void()> ready)
{
    if (open_) {
        qCInfo(lcClip) << "the clipboard is already borrowed; this run does nothing";
        return false;
    }
    open_ = true;
    snapshot([this, context = QPointer<QObject>(context), ready = std::move(ready)](ClipSnapshot snap) {
        if (!context) {
            open_ = false; // its tool is gone before it touched anything
            return;
        }
        held_ = std::move(snap);
        ready();
    });
    return true;
}

void Clip::end()
{
    if (!open_)
        return;
    restore(held_);
    held_ = {};
    open_ = false;
}

void Clip::pasteAndEnd(const QString& text, std::function<void()> done)
{
    if (s_.pauseBox)
        s_.pauseBox(boxPause);
    write(text, 0, std::move(done));
}

// A refused write is tried again after the event loop turned: the refusal comes from another
// client's claim that our side had not heard of yet, and by then it has. Pasting without our text
// on the clipboard would paste the other client's content into the user's document.
void Clip::write(const QString& text, int tries, std::function<void()> done)
{
    const bool written = s_.clipboard.setData(
        {{QStringLiteral("text/plain;charset=utf-8"), text.toUtf8()}, {QStringLiteral("text/plain"), text.toUtf8()}});
    if (!written && tries + 1 < maxWriteTries) {
        s_.scheduler.after(writeRetry, this, [this, text, tries, done = std::move(done)]() mutable {
            write(text, tries + 1, std::move(done));
        });
        return;
    }
    if (!written) {
        qCWarning(lcClip) << "the clipboard could not be written; nothing is pasted";
        held_ = {};
        open_ = false;
        if (done)
            done();
        return;
    }
    const std::uint64_t ours = s_.clipboard.changeCount();
    s_.keys.post(Chord::paste);
    s_.scheduler.after(restoreDelay, this, [this, ours, done = std::move(done)] {
        if (s_.clipboard.changeCount() == ours)
            restore(held_);
        else
            qCInfo(lcClip) << "the clipboard changed after our paste; the newer content stays";
        held_ = {};
        open_ = false;
        if (done)
            done();
    });
}

void Clip::snapshot(std::function<void(ClipSnapshot)> done)
{
    ClipboardLimits limits;
    limits.rawBytes = maxSnapshotBytes;
    limits.seconds = maxSnapshotSeconds;
    s_.clipboard.capture(this, limits, [done = std::move(done)](ClipboardContent c) {
        ClipSnapshot snap;
        if (c.types.isEmpty()) {
            done(std::move(snap));
            return;
        }
        snap.concealed = std::any_of(c.types.cbegin(), c.types.cend(),
                                     [](const QString& type) { return concealedClipboardTypes().contains(type); });
        if (!snap.concealed)
            snap.items.push_back({std::move(c.formats)});
        done(std::move(snap));
    });
}

void Clip::restore(const ClipSnapshot& snapshot)
{
    if (snapshot.concealed || snapshot.items.empty() || snapshot.items.front().formats.empty()) {
        s_.clipboard.clear();
        return;
    }
    // X11's clipboard holds one item; a later one (from no source of ours) has no place. A
    // refusal means another client's newer content is there: the user's newer copy wins.
    if (!s_.clipboard.setData(snapshot.items.front().formats))
        qCInfo(lcClip) << "another program took the clipboard meanwhile; its content stays";
}

void Clip::grabSelection(std::function<void(std::optional<QString>)> done)
{
    const std::uint64_t start = s_.clipboard.changeCount();
    if (s_.pauseBox)
        s_.pauseBox(boxPause);
    if (!s_.keys.post(Chord::copy)) {
        s_.scheduler.defer(this, [done = std::move(done)] { done(std::nullopt); });
        return;
    }
    s_.scheduler.after(firstPoll, this,
                       [this, start, done = std::move(done)]() mutable { poll(start, 0, std::move(done)); });
}

void Clip::poll(std::uint64_t start, int checks, std::function<void(std::optional<QString>)> done)
{
    if (s_.clipboard.changeCount() != start) {
        ClipboardLimits limits;
        limits.textBytes = maxTextBytes;
        s_.clipboard.capture(this, limits, [done = std::move(done)](ClipboardContent c) {
            if (c.textTooLong)
                qCInfo(lcClip) << "the selection is longer than" << maxTextBytes << "bytes; it is not taken";
            done(std::move(c.text));
        });
        return;
    }
    if (++checks >= maxChecks) {
        done(std::nullopt);
        return;
    }
    s_.scheduler.after(pollInterval, this, [this, start, checks, done = std::move(done)]() mutable {
        poll(start, checks, std::move(done));
    });
}

} // namespace brixol
