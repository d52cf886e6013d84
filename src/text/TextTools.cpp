#include "text/TextTools.h"

#include "platform/Platform.h"
#include "ui/KeyHolders.h"
#include "ui/Panels.h"

#include <QKeyEvent>
#include <QLoggingCategory>
#include <QQmlEngine>

namespace brixol {

Q_LOGGING_CATEGORY(lcText, "brixol.text")

namespace {

TextTools* sharedTools = nullptr;

// Stand-ins for a platform bundle built without these services.
class NoKeys final : public KeyPoster {
public:
    bool available() const override { return false; }
    bool post(const KeyStroke&) override { return false; }
    bool keyboardGrabbed() override { return false; }
};
class NoActiveWindow final : public ActiveWindow {
public:
    std::optional<Id> current() override { return std::nullopt; }
    void activate(Id) override {}
};

class NoLayouts final : public KeyboardLayouts {
public:
    std::vector<KeyboardGroup> groups() override { return {}; }
    QString text(int, const char*, bool) const override { return {}; }
    bool select(int) override { return false; }
};

class NoTranslation final : public Translator {
public:
    Availability availability(const QString&, const QString&) override { return Availability::unsupported; }
    void translate(const QString&, const QString&, const QString&, QObject*, Done done) override { done(std::nullopt); }
};

Translator& translatorOf(Platform& p)
{
    static NoTranslation none;
    return p.translator ? *p.translator : none;
}

// The card's window: its keys go to the coordinator first.
class TranslatePanel final : public KeyPanel {
public:
    TranslatePanel(TextTools& tools, WindowStack& stack, QQmlEngine* engine) : KeyPanel(stack, engine), tools_(tools) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (tools_.cardKey(event->key()))
            event->accept();
        else
            KeyPanel::keyPressEvent(event);
    }

private:
    TextTools& tools_;
};

KeyboardLayouts& layoutsOf(Platform& p)
{
    static NoLayouts none;
    return p.keyboardLayouts ? *p.keyboardLayouts : none;
}

KeyPoster& posterOf(Platform& p)
{
    static NoKeys none;
    return p.keyPoster ? *p.keyPoster : none;
}
ActiveWindow& activeOf(Platform& p)
{
    static NoActiveWindow none;
    return p.activeWindow ? *p.activeWindow : none;
}

} // namespace

TextTools::TextTools(Platform& platform, QQmlEngine* views, std::function<void(double)> pauseBox, QObject* parent)
    : QObject(parent), platform_(platform), views_(views)
{
    keys_ = std::make_unique<Keys>(posterOf(platform), activeOf(platform), *platform.input, *platform.scheduler);
    keys_->setGuard([] { return KeyHolders::shared().current() != nullptr; },
                    [this] { show(notices::keyboardHeldElsewhere()); });
    clip_ = std::make_unique<Clip>(
        Clip::Services{*platform.clipboard, *keys_, *platform.scheduler, std::move(pauseBox)}, this);
    fixer_ = std::make_unique<LayoutFixer>(layoutsOf(platform), *keys_, *clip_, *platform.scheduler,
                                           [this] { return ensureTrust(); });
}

KeyPanel* TextTools::noticePanel()
{
    if (noticePanel_ || !views_ || !platform_.windows)
        return noticePanel_.get();
    // Never made key and transparent to the pointer: clicks reach the window beneath.
    noticePanel_ = std::make_unique<KeyPanel>(*platform_.windows, views_);
    noticePanel_->setFlag(Qt::WindowTransparentForInput, true);
    noticePanel_->setTitle("brixol notice");
    noticePanel_->resize(int(noticeWidth), int(noticeHeight));
    noticePanel_->setInitialProperties({{"m", QVariant::fromValue(static_cast<QObject*>(&notice_))}});
    noticePanel_->setSource(QUrl("qrc:/qml/text/NoticeView.qml"));
    if (noticePanel_->status() == QQuickView::Error)
        qCWarning(lcText) << "the notice view did not load:" << noticePanel_->errors();
    return noticePanel_.get();
}

KeyPanel* TextTools::translationPanel()
{
    if (tpanel_ || !views_ || !platform_.windows)
        return tpanel_.get();
    tpanel_ = std::make_unique<TranslatePanel>(*this, *platform_.windows, views_);
    tpanel_->setTitle("brixol translation");
    tpanel_->resize(int(cardWidth), int(cardHeight));
    tpanel_->setInitialProperties({{"m", QVariant::fromValue(static_cast<QObject*>(&tmodel_))},
                                   {"tools", QVariant::fromValue(static_cast<QObject*>(this))}});
    tpanel_->setSource(QUrl("qrc:/qml/text/TranslateBubble.qml"));
    if (tpanel_->status() == QQuickView::Error)
        qCWarning(lcText) << "the translation view did not load:" << tpanel_->errors();
    return tpanel_.get();
}

TextTools::~TextTools()
{
    if (sharedTools == this)
        sharedTools = nullptr;
}

TextTools& TextTools::install(Platform& platform, QQmlEngine* views, std::function<void(double)> pauseBox)
{
    static TextTools* made = nullptr;
    if (!made) {
        made = new TextTools(platform, views, std::move(pauseBox));
        sharedTools = made;
    }
    return *made;
}

TextTools& TextTools::shared()
{
    Q_ASSERT(sharedTools);
    return *sharedTools;
}

bool TextTools::ensureTrust() const
{
    return posterOf(platform_).available();
}

std::optional<Rect> TextTools::placeNotice(const QList<ScreenInfo>& screens, Point pointer)
{
    const ScreenInfo* screen = screenAt(screens, pointer);
    if (!screen)
        for (const ScreenInfo& s : screens)
            if (s.frame.topLeft() == QPointF(0, 0)) {
                screen = &s;
                break;
            }
    if (!screen && !screens.isEmpty())
        screen = &screens.front();
    if (!screen)
        return std::nullopt;
    const QRectF v = screen->visible();
    // The capsule sits 30 points inside the panel, so its bottom is 40 points above the dock.
    return Rect{v.center().x() - noticeWidth / 2, v.y() + 40 - 30, noticeWidth, noticeHeight};
}

void TextTools::show(const QString& icon, const QString& title, const QString& sub)
{
    const auto frame = placeNotice(platform_.screens->screens(), platform_.input->poll().pointer);
    if (!frame)
        return;
    noticeFrame_ = *frame;
    noticeIn_ = true;
    if (KeyPanel* panel = noticePanel()) {
        panel->setFrame(*frame);
        panel->orderFront();
    }
    // Placed first, published on the next turn: the capsule enters where it will stay.
    const NoticeModel::Notice n{icon, title, sub, QUuid::createUuid()};
    Scheduler& sched = *platform_.scheduler;
    sched.defer(this, [this, n] { notice_.setNotice(n); });
    const int generation = ++noticeGeneration_;
    sched.after(noticeSeconds, this, [this, generation] {
        if (generation != noticeGeneration_)
            return;
        notice_.setNotice(std::nullopt);
        platform_.scheduler->after(noticeClearing, this, [this, generation] {
            if (generation == noticeGeneration_ && !notice_.present())
                orderNoticeOut();
        });
    });
}

void TextTools::orderNoticeOut()
{
    noticeIn_ = false;
    if (noticePanel_)
        noticePanel_->orderOut();
}

namespace {

const ScreenInfo* screenUnder(const QList<ScreenInfo>& screens, Point pointer)
{
    if (const ScreenInfo* s = screenAt(screens, pointer))
        return s;
    for (const ScreenInfo& s : screens)
        if (s.frame.topLeft() == QPointF(0, 0))
            return &s;
    return screens.isEmpty() ? nullptr : &screens.front();
}

} // namespace

std::optional<Rect> TextTools::placeCard(const QList<ScreenInfo>& screens, Point pointer)
{
    const ScreenInfo* screen = screenUnder(screens, pointer);
    if (!screen)
        return std::nullopt;
    const QRectF v = screen->visible();
    const double x = std::min(std::max(pointer.x - cardWidth / 2, v.left() - 20), v.right() - cardWidth + 20);
    double y = pointer.y - cardHeight - 4;
    if (y < v.top() - 20) // y grows upwards here: top() is the visible frame's bottom edge
        y = pointer.y + 14 - 30;
    return Rect{x, y, cardWidth, cardHeight};
}

void TextTools::pasteIntoFront()
{
    if (!ensureTrust())
        return;
    keys_->afterModifiersReleased(this, [this] {
        if (keys_->reachable())
            keys_->post(Chord::paste);
    });
}

void TextTools::translate()
{
    if (!ensureTrust()) {
        qCInfo(lcText) << "synthetic keys do not reach other programs here; no translation";
        return;
    }
    keys_->afterModifiersReleased(this, [this] {
        if (!keys_->reachable())
            return;
        clip_->begin(this, [this] {
            clip_->grabSelection([this](std::optional<QString> grabbed) {
                if (grabbed && !grabbed->isEmpty()) {
                    clip_->end();
                    presentOrAsk(*grabbed);
                    return;
                }
                // Nothing selected: the text the user copied before.
                ClipboardLimits limits;
                limits.textBytes = Clip::maxTextBytes;
                platform_.clipboard->capture(this, limits, [this](ClipboardContent c) {
                    clip_->end();
                    presentOrAsk(c.text.value_or(QString()));
                });
            });
        });
    });
}

void TextTools::presentOrAsk(const QString& text)
{
    if (text.trimmed().isEmpty())
        show(notices::selectTextFirst());
    else
        present(text);
}

void TextTools::present(const QString& text)
{
    const auto frame = placeCard(platform_.screens->screens(), platform_.input->poll().pointer);
    if (!frame)
        return;
    tmodel_.start(text);
    cardWindow_ = activeOf(platform_).current();
    cardFrame_ = *frame;
    cardIn_ = true;
    if (KeyPanel* panel = translationPanel()) {
        panel->setFrame(*frame);
        panel->orderFront();
        panel->makeKey();
    }
    platform_.scheduler->defer(this, [this] { tmodel_.setShown(true); });

    const bool toArabic = tmodel_.toArabic();
    const QString source = toArabic ? QStringLiteral("en") : QStringLiteral("ar");
    const QString target = toArabic ? QStringLiteral("ar") : QStringLiteral("en");
    Translator& translator = translatorOf(platform_);
    const QUuid token = tmodel_.renew();
    if (translator.availability(source, target) == Translator::Availability::unsupported) {
        tmodel_.setError(TranslateModel::unavailableText());
    } else {
        translator.translate(text, source, target, this, [this, token](std::optional<QString> translation) {
            if (token != tmodel_.token())
                return; // a newer text is on the card
            if (translation)
                tmodel_.setResult(*translation);
            else
                tmodel_.setError(TranslateModel::unavailableText());
        });
    }
    if (!tOutside_ && platform_.buttonWatch)
        tOutside_ = platform_.buttonWatch->listen([this](int button) { pressedOutside(button); });
}

void TextTools::pressedOutside(int button)
{
    if (!ButtonWatch::isOutsideClickButton(button) || !cardIn_)
        return;
    const Rect card{cardFrame_.x + cardInset, cardFrame_.y + cardInset, cardFrame_.width - 2 * cardInset,
                    cardFrame_.height - 2 * cardInset};
    if (!card.contains(platform_.input->poll().pointer))
        closeTranslation();
}

bool TextTools::cardKey(int key)
{
    if (key != Qt::Key_Escape || !cardIn_)
        return false;
    closeTranslation();
    return true;
}

void TextTools::closeTranslation()
{
    tOutside_.reset();
    // The keyboard goes back at once, not when the card has faded: a paste may follow.
    if (tpanel_)
        tpanel_->resignKey();
    tmodel_.setShown(false);
    platform_.scheduler->after(cardClosing, this, [this] {
        if (tmodel_.shown())
            return;
        cardIn_ = false;
        if (tpanel_)
            tpanel_->orderOut();
    });
}

void TextTools::copyTranslation()
{
    if (!tmodel_.result())
        return;
    // Meant for the user: written without pausing the clipboard box, so the box keeps it.
    const bool copied = platform_.clipboard->setText(*tmodel_.result());
    closeTranslation();
    show(copied ? notices::translationCopied() : notices::textNotCopied());
}

void TextTools::replaceTranslation()
{
    if (!tmodel_.result())
        return;
    const QString result = *tmodel_.result();
    closeTranslation();
    if (cardWindow_)
        activeOf(platform_).activate(*cardWindow_);
    if (!keys_->reachable())
        return;
    clip_->begin(this, [this, result] {
        platform_.scheduler->after(replaceDelay, this, [this, result] { clip_->pasteAndEnd(result); });
    });
}

} // namespace brixol
