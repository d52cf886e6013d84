#include "prompter/Prompter.h"

#include "prompter/PrompterReader.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace brixol {

namespace {
Q_LOGGING_CATEGORY(lcPrompter, "brixol.prompter")

double within(double v, double lo, double hi, double fallback)
{
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}
} // namespace

Prompter::Prompter(Platform& platform, Settings& settings, TickSource& scrollTick, const MakeSurface& makeSurface,
                   QObject* parent)
    : QObject(parent), platform_(platform), s_(settings), tick_(scrollTick), makeSurface_(makeSurface)
{
    connect(&s_, &Settings::prompterSpeedChanged, this, &Prompter::speedChanged);
    connect(&s_, &Settings::prompterSizeChanged, this, &Prompter::sizeChanged);
    connect(&s_, &Settings::prompterTextChanged, this, [this] {
        if (!m_.editing())
            scriptChanged();
        else if (!storingEdit_) // a script set elsewhere while the editor is open
            setEditorText(s_.prompterText());
    });
    scriptChanged();
    connect(&m_, &PrompterModel::editingChanged, this, [this] {
        setEditorText(m_.editing() ? s_.prompterText() : QString());
        if (!m_.editing())
            scriptChanged();
        // Typing goes to the editor as soon as it opens, without a click into the card first.
        if (open_ && m_.editing())
            surface().focusEditor();
    });
}

PrompterSurface& Prompter::surface()
{
    if (!panel_) {
        panel_ = makeSurface_(m_, *this);
        // Asked once: the answer is what the card tells the presenter about the audience.
        m_.setHiddenFromCapture(platform_.captureExclusion && platform_.captureExclusion->exclude(panel_->window()));
    }
    return *panel_;
}

Prompter::~Prompter()
{
    if (open_)
        tick_.stop();
}

double Prompter::speed() const
{
    return within(s_.prompterSpeed(), minSpeed, maxSpeed, 40);
}

double Prompter::size() const
{
    return within(s_.prompterSize(), minSize, maxSize, 30);
}

QString Prompter::formatOrigin(Point p)
{
    return QStringLiteral("{%1, %2}").arg(QString::number(p.x, 'g', 15), QString::number(p.y, 'g', 15));
}

std::optional<Point> Prompter::parseOrigin(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*\{\s*([^,{}\s]+)\s*,\s*([^,{}\s]+)\s*\}\s*$)"));
    const QRegularExpressionMatch match = re.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool okX = false, okY = false;
    const double x = match.captured(1).toDouble(&okX); // QString::toDouble reads the C locale
    const double y = match.captured(2).toDouble(&okY);
    if (!okX || !okY || !std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    return Point{x, y};
}

Rect Prompter::placement(const std::optional<Point>& stored, const QList<ScreenInfo>& screens, Point pointer)
{
    if (stored && screenAt(screens, *stored))
        return {stored->x, stored->y, panelWidth, panelHeight};
    const ScreenInfo* screen = screenAt(screens, pointer);
    if (!screen && !screens.isEmpty())
        screen = &screens.front();
    if (!screen)
        return {0, 0, panelWidth, panelHeight};
    const QRectF visible = screen->visible();
    // The panel's top edge sits 22 points above the free area, so the card (inside its 30-point
    // margin) starts 8 points below it.
    return {screen->frame.center().x() - panelWidth / 2, visible.y() + visible.height() - panelHeight + 22, panelWidth,
            panelHeight};
}

void Prompter::show()
{
    const std::optional<Point> stored = parseOrigin(platform_.defaults->stringValue(originKey));
    const Rect frame = placement(stored, platform_.screens->screens(), platform_.input->poll().pointer);
    PrompterSurface& panel = surface();
    if (!panel.hasFocus())
        focusBefore_ = platform_.activeWindow ? platform_.activeWindow->current() : std::nullopt;
    panel.setFrame(frame);
    panel.orderFront();
    panel.takeFocus();
    storeOrigin();
    ++closing_; // a pending order-out from a recent hide() no longer applies

    if (!open_) {
        open_ = true;
        lastBeat_ = platform_.clock->now();
        carry_ = 0;
        tick_.start(1.0 / tickRate, [this] { beat(); });
    }
    if (s_.prompterText().isEmpty() && !m_.editing())
        m_.setEditing(true); // which gives the editor the keys
    else if (m_.editing())
        panel.focusEditor();
    platform_.scheduler->defer(this, [this] { m_.setShown(true); });
}

void Prompter::hide()
{
    m_.setPlaying(false);
    if (open_) {
        open_ = false;
        tick_.stop();
    }
    dragging_ = false;
    m_.setShown(false);
    if (panel_ && panel_->hasFocus() && focusBefore_ && platform_.activeWindow)
        platform_.activeWindow->activate(*focusBefore_);
    focusBefore_.reset();
    const unsigned mine = ++closing_;
    platform_.scheduler->after(closeDelay, this, [this, mine] {
        if (mine == closing_ && !m_.shown() && panel_)
            panel_->orderOut();
    });
}

void Prompter::toggle()
{
    if (panel_ && panel_->isVisible() && m_.shown())
        hide();
    else
        show();
}

void Prompter::beat()
{
    if (!open_)
        return;
    // Beats may come early or late: a beat runs one tick once about a period has passed, and a
    // late one does not make up the ticks it missed.
    constexpr double period = 1.0 / tickRate;
    const double now = platform_.clock->now();
    carry_ += now - lastBeat_;
    lastBeat_ = now;
    if (carry_ < period / 2)
        return;
    carry_ = std::clamp(carry_ - period, -period / 2, period / 2);
    scroll();
}

void Prompter::scroll()
{
    if (!m_.playing() || m_.editing())
        return;
    const double next = m_.offset() + speed() / tickRate;
    if (next >= m_.contentHeight())
        m_.setPlaying(false);
    else
        m_.setOffset(next);
}

bool Prompter::key(std::uint8_t code, std::uint8_t modifiers)
{
    if (!open_ || !surface().hasFocus())
        return false;
    if (m_.editing()) {
        // Esc closes every tool, the editing teleprompter too: the script is already stored.
        if (code == escCode && !(modifiers & InputSnapshot::Control)) {
            hide();
            return true;
        }
        if (code == insertCode && modifiers == InputSnapshot::Shift) {
            paste(Clipboard::Source::clipboard);
            return true;
        }
        if (!(modifiers & InputSnapshot::Control))
            return false;
        switch (code) {
        case aCode: panel_->edit(PrompterSurface::Edit::SelectAll); return true;
        case xCode: panel_->edit(PrompterSurface::Edit::Cut); return true;
        case cCode: panel_->edit(PrompterSurface::Edit::Copy); return true;
        case vCode: paste(Clipboard::Source::clipboard); return true;
        default: return false;
        }
    }
    switch (code) {
    case spaceCode: m_.setPlaying(!m_.playing()); return true;
    case escCode: hide(); return true;
    case downCode: slower(); return true;
    case upCode: faster(); return true;
    default: return false;
    }
}

bool Prompter::wheel(QPoint angleDelta, QPoint pixelDelta)
{
    if (!open_ || m_.editing())
        return false;
    // A notch moves one reader line; a touchpad's pixels move as many points.
    const double delta = !pixelDelta.isNull() ? double(pixelDelta.y()) : angleDelta.y() / 120.0 * 1.4 * size();
    m_.setOffset(std::clamp(m_.offset() - delta, 0.0, m_.contentHeight()));
    return true;
}

void Prompter::playPause()
{
    m_.setPlaying(!m_.playing());
    m_.setEditing(false);
}

void Prompter::restart()
{
    const double from = m_.offset();
    m_.setPlaying(false);
    m_.setOffset(0);
    if (from > 0)
        emit m_.restarted(from);
}

void Prompter::slower()
{
    s_.setPrompterSpeed(std::max(minSpeed, speed() - speedStep));
}

void Prompter::faster()
{
    s_.setPrompterSpeed(std::min(maxSpeed, speed() + speedStep));
}

void Prompter::smaller()
{
    s_.setPrompterSize(std::max(minSize, size() - sizeStep));
}

void Prompter::larger()
{
    s_.setPrompterSize(std::min(maxSize, size() + sizeStep));
}

void Prompter::editOrDone()
{
    m_.setEditing(!m_.editing());
    m_.setPlaying(false);
}

void Prompter::setEditorText(const QString& text)
{
    editorText_ = text;
    loadingEditor_ = true;
    emit editorTextChanged(); // also when equal: after a cut the editor holds more than this
    loadingEditor_ = false;
}

// How the editor breaks lines is settled while it is closed: changing it re-lays the whole text.
void Prompter::scriptChanged()
{
    const bool anywhere = hasLongRun(s_.prompterText(), PrompterReader::longestWord);
    if (anywhere != breakAnywhere_) {
        breakAnywhere_ = anywhere;
        emit breakAnywhereChanged();
    }
}

void Prompter::edited(const QString& text)
{
    // The editor also empties itself as it hides; only its edits are the presenter's.
    if (!m_.editing() || text == s_.prompterText())
        return;
    storingEdit_ = true;
    s_.setPrompterText(text);
    storingEdit_ = false;
    if (text.size() > Settings::maxPrompterTextLength) {
        setEditorText(s_.prompterText());
        tellCut(text.size());
    }
}

void Prompter::editorChanged(qsizetype position, qsizetype removed, const QString& added)
{
    if (!m_.editing() || loadingEditor_)
        return;
    QString script = s_.prompterText();
    if (position < 0 || removed < 0 || position + removed > script.size()) {
        // The editor and the script went apart somehow: the editor's text is what the presenter sees.
        qCWarning(lcPrompter) << "an edit at" << position << "outside a script of" << script.size()
                              << "characters; the editor's whole text is taken";
        edited(panel_->editorContent());
        return;
    }
    edited(script.replace(position, removed, added));
}

void Prompter::paste(Clipboard::Source from)
{
    if (!open_ || !m_.editing() || !platform_.clipboard)
        return;
    platform_.clipboard->pasteText(this, from, pasteBytes, [this](std::optional<QString> text) {
        // The owner may answer late: the editor may be gone by then.
        if (!text || text->isEmpty() || !open_ || !m_.editing())
            return;
        const qsizetype room = std::max<qsizetype>(0, Settings::maxPrompterTextLength -
                                                          (s_.prompterText().size() - panel_->selectedLength()));
        const qsizetype length = text->size();
        if (length > room) {
            // Cut the paste, not the presenter's text after the caret; a letter is not split in two.
            text->truncate(room > 0 && text->at(room - 1).isHighSurrogate() ? room - 1 : room);
            if (!text->isEmpty())
                panel_->insertText(*text);
            tellCut(s_.prompterText().size() + length - text->size());
            return;
        }
        panel_->insertText(*text);
    });
}

bool Prompter::pasteSelectionAt(qsizetype position)
{
    if (!open_ || !m_.editing())
        return false;
    panel_->placeCaret(position);
    paste(Clipboard::Source::selection);
    return true;
}

void Prompter::tellCut(qsizetype from)
{
    qCInfo(lcPrompter) << "a script of" << from << "characters was cut to" << s_.prompterText().size();
    if (notice_)
        notice_(QStringLiteral("character.textbox"), QStringLiteral("النص أطول مما يتسع له الملقّن"),
                QStringLiteral("بقي أول مليون حرف، وحُذف ما بعدها"));
}

void Prompter::dragBegin(QPointF globalPixels)
{
    dragging_ = true;
    dragFrom_ = globalPixels;
    dragFrame_ = surface().frame();
}

void Prompter::dragTo(QPointF globalPixels)
{
    if (!dragging_)
        return;
    // X's y grows downwards, the program's upwards.
    const QPointF d = globalPixels - dragFrom_;
    Rect f = dragFrame_;
    f.x += d.x();
    f.y -= d.y();
    surface().setFrame(f);
}

void Prompter::dragEnd()
{
    if (!dragging_)
        return;
    dragging_ = false;
    storeOrigin();
}

void Prompter::storeOrigin()
{
    const Rect f = surface().frame();
    const QString text = formatOrigin({f.x, f.y});
    if (platform_.defaults->stringValue(originKey) != text) {
        platform_.defaults->setValue(originKey, text);
        qCDebug(lcPrompter) << "origin stored" << text;
    }
}

} // namespace brixol
