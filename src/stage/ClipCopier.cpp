#include "stage/ClipCopier.h"

#include "platform/Clipboard.h"
#include "text/TextTools.h"

#include <QLoggingCategory>
#include <QPointer>

namespace brixol {

namespace {
Q_LOGGING_CATEGORY(lcClipCopier, "brixol.stage")
}

ClipCopier::ClipCopier(TextTools& tools, Clipboard& clipboard, QObject* parent)
    : QObject(parent), tools_(tools), clipboard_(clipboard)
{}

bool ClipCopier::trusted()
{
    return tools_.ensureTrust();
}

bool ClipCopier::busy() const
{
    return waiting_ || tools_.clip().busy();
}

void ClipCopier::copy(std::function<void(const Result&)> done)
{
    waiting_ = true;
    tools_.keys().afterModifiersReleased(this, [this, done = std::move(done)]() mutable {
        Clip& clip = tools_.clip();
        if (!tools_.keys().reachable()) {
            waiting_ = false; // dropped: nothing may go into the program that holds the keyboard
            return;
        }
        if (!clip.begin()) {
            // Another tool borrowed the clipboard meanwhile: this call is dropped, as a second
            // call during a copy is.
            qCDebug(lcClipCopier) << "the clipboard is borrowed; no copy";
            waiting_ = false;
            return;
        }
        QPointer<ClipCopier> self(this);
        clip.grabSelection([self, done = std::move(done)](std::optional<QString> selection) {
            if (!self)
                return;
            Clip& c = self->tools_.clip();
            Result result{selection, std::nullopt};
            // Nothing copied: the clipboard still holds the user's own content.
            if ((!selection || selection->isEmpty()) && !c.held().concealed)
                result.clipboardText = self->clipboard_.text();
            c.end();
            self->waiting_ = false;
            done(result);
        });
    });
}

} // namespace brixol
