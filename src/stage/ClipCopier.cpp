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
        QPointer<ClipCopier> self(this);
        const bool began = clip.begin(this, [self, done = std::move(done)]() mutable {
            self->tools_.clip().grabSelection([self, done = std::move(done)](std::optional<QString> selection) mutable {
                if (!self)
                    return;
                Result result{selection, std::nullopt};
                // Nothing copied: the clipboard still holds the user's own content.
                if ((selection && !selection->isEmpty()) || self->tools_.clip().held().concealed) {
                    self->finish(result, done);
                    return;
                }
                ClipboardLimits limits;
                limits.textBytes = Clip::maxTextBytes;
                self->clipboard_.capture(self, limits, [self, result, done](ClipboardContent c) mutable {
                    result.clipboardText = std::move(c.text);
                    self->finish(result, done);
                });
            });
        });
        if (!began) {
            // Another tool borrowed the clipboard meanwhile: this call is dropped, as a second
            // call during a copy is.
            qCDebug(lcClipCopier) << "the clipboard is borrowed; no copy";
            waiting_ = false;
        }
    });
}

void ClipCopier::finish(const Result& result, const std::function<void(const Result&)>& done)
{
    tools_.clip().end();
    waiting_ = false;
    done(result);
}

} // namespace brixol
