#include "stage/Stage.h"

#include "core/ArabicScript.h"
#include "stage/CardMeasurer.h"

#include <QLoggingCategory>
#include <QPointer>

namespace brixol {

namespace {
Q_LOGGING_CATEGORY(lcStage, "brixol.stage")
}

Stage::Stage(Platform& platform, SelectionCopier& copier, const TextMeasurer& measurer, MakeSurface makeSurface,
             Notice notice, QObject* parent)
    : QObject(parent), platform_(platform), copier_(copier), measurer_(measurer), makeSurface_(std::move(makeSurface)),
      notice_(std::move(notice))
{}

Stage::~Stage() = default;

StageSurface& Stage::surface()
{
    if (!panel_)
        panel_ = makeSurface_(m_, *this);
    return *panel_;
}

void Stage::prepare()
{
    surface();
    // The card's face is loaded now rather than on the first showing.
    measurer_.measure(QStringLiteral("Aا"), StageLayout::largest, 1000);
}

void Stage::toggle()
{
    if (m_.present()) {
        hide();
        return;
    }
    if (copier_.busy()) {
        qCDebug(lcStage) << "a copy is under way; the second call is ignored";
        return;
    }
    if (!copier_.trusted())
        return;
    // The copy posts keys to another program: the keyboard must be free before it starts.
    if (panel_ && panel_->isKey())
        panel_->resignKey();
    QPointer<Stage> self(this);
    copier_.copy([self](const SelectionCopier::Result& r) {
        if (!self)
            return;
        const bool selected = r.selection && !r.selection->isEmpty();
        const std::optional<QString> found = selected ? r.selection : r.clipboardText;
        const QString text = found ? stageText(*found) : QString();
        if (text.isEmpty()) {
            if (self->notice_)
                self->notice_("textformat.size.larger", "حدّد جملة أولاً", "");
            return;
        }
        self->show(text);
    });
}

void Stage::show(const QString& text)
{
    const QList<ScreenInfo> screens = platform_.screens->screens();
    const ScreenInfo* screen = screenAt(screens, platform_.input->poll().pointer);
    if (!screen && !screens.isEmpty())
        screen = &screens.front();
    const Rect frame = screen ? screen->rect() : Rect{0, 0, 1920, 1080};
    screen_ = {frame.width, frame.height};

    const StageFit fit = fitStage(text, screen_, measurer_);
    m_.setLayout({withDirectionMark(fit.text), isArabicScript(fit.text), fit.size, CardMeasurer::linePitch(fit.size),
                  fit.card, fit.textBox.width});

    const unsigned mine = ++showing_;
    StageSurface& panel = surface();
    if (panel.isVisible())
        panel.orderOut(); // the one still closing goes at once
    panel.setFrame(frame);
    panel.orderFront();
    panel.makeKey();
    platform_.scheduler->defer(this, [this, mine, text] {
        if (mine == showing_)
            m_.setText(text);
    });
}

void Stage::hide()
{
    // The keyboard goes back first: before the window leaves and before any key is posted.
    if (panel_)
        panel_->resignKey();
    m_.setText(std::nullopt);
    const unsigned mine = ++showing_;
    platform_.scheduler->after(closeDelay, this, [this, mine] {
        if (mine == showing_ && !m_.present() && panel_)
            panel_->orderOut();
    });
}

bool Stage::key(std::uint8_t code)
{
    if (!m_.present())
        return false;
    if (code == escCode || code == spaceCode)
        hide();
    return true;
}

} // namespace brixol
