#include "text/TextTools.h"

#include "platform/Platform.h"
#include "ui/Panels.h"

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
    : QObject(parent), platform_(platform)
{
    keys_ = std::make_unique<Keys>(posterOf(platform), activeOf(platform), *platform.input, *platform.scheduler);
    clip_ = std::make_unique<Clip>(
        Clip::Services{*platform.clipboard, *keys_, *platform.scheduler, *platform.clock, std::move(pauseBox)}, this);
    fixer_ = std::make_unique<LayoutFixer>(layoutsOf(platform), *keys_, *clip_, *platform.scheduler,
                                           [this] { return ensureTrust(); });
    if (views && platform.windows) {
        // Never made key and transparent to the pointer: clicks reach the window beneath.
        noticePanel_ = std::make_unique<KeyPanel>(*platform.windows, views);
        noticePanel_->setFlag(Qt::WindowTransparentForInput, true);
        noticePanel_->setTitle("brixol notice");
        noticePanel_->resize(int(noticeWidth), int(noticeHeight));
        noticePanel_->setInitialProperties({{"m", QVariant::fromValue(static_cast<QObject*>(&notice_))}});
        noticePanel_->setSource(QUrl("qrc:/qml/text/NoticeView.qml"));
        if (noticePanel_->status() == QQuickView::Error)
            qCWarning(lcText) << "the notice view did not load:" << noticePanel_->errors();
    }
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
    if (noticePanel_) {
        noticePanel_->setFrame(*frame);
        noticePanel_->orderFront();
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

} // namespace brixol
