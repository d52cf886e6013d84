#pragma once

#include "core/Geometry.h"
#include "core/Published.h"
#include "platform/ActiveWindow.h"
#include "platform/Screens.h"
#include "text/Clip.h"
#include "text/Keys.h"
#include "text/LayoutFixer.h"
#include "text/NoticeModel.h"
#include "text/TranslateModel.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;

namespace brixol {

class Clock;
class InputPoll;
class KeyPanel;
class Scheduler;
class WindowStack;
struct Platform;

// The text tools' coordinator: the synthetic keys and the borrowed clipboard they share, and
// the app-wide notice. One in the running program (install(), then shared()); tests make their
// own over fakes.
class TextTools : public QObject {
    Q_OBJECT
public:
    static constexpr double noticeSeconds = 2.2;
    static constexpr double noticeClearing = 0.45;
    static constexpr double noticeWidth = 480;
    static constexpr double noticeHeight = 130;

    // `views` null: no panels (the models still run). `pauseBox` keeps the clipboard box from
    // recording the tools' temporary clipboard writes, for that many seconds.
    TextTools(Platform& platform, QQmlEngine* views, std::function<void(double)> pauseBox, QObject* parent = nullptr);
    ~TextTools() override;

    static TextTools& install(Platform& platform, QQmlEngine* views, std::function<void(double)> pauseBox);
    // The running program's coordinator; install() must have run.
    static TextTools& shared();

    // True when synthetic keys reach other programs (an X11 session with XTest). Nothing to
    // prompt for on Linux: false simply stops the caller.
    bool ensureTrust() const;

    Keys& keys() { return *keys_; }
    Clip& clip() { return *clip_; }
    // The keyboard-layout correction (its run() is the double tap of Shift).
    LayoutFixer& fixer() { return *fixer_; }

    // ---- The notice ----
    // Shows a notice at the bottom centre of the screen under the pointer for 2.2 s; a newer
    // one replaces it at once. Main thread only.
    void show(const QString& icon, const QString& title, const QString& sub = {});
    void show(const NoticeText& text) { show(text.icon, text.title, text.sub); }

    NoticeModel& notice() { return notice_; }
    // The notice's window, made when a notice first shows (or when prepared ahead of that); none
    // without views.
    KeyPanel* noticePanel();
    void prepareNotice() { noticePanel(); }
    // Whether the notice's panel is ordered in, and where it was last placed.
    bool noticePanelIn() const { return noticeIn_; }
    const Rect& noticeFrame() const { return noticeFrame_; }

    // Where the notice panel goes: the bottom centre of the visible frame of the screen that
    // holds `pointer`, else of the main screen; none without screens.
    static std::optional<Rect> placeNotice(const QList<ScreenInfo>& screens, Point pointer);

    // ---- The translation card (built, but nothing in the program opens it) ----
    static constexpr double cardWidth = 440;
    static constexpr double cardHeight = 380;
    static constexpr double cardInset = 30; // transparent margin around the card
    static constexpr double replaceDelay = 0.12;
    static constexpr double cardClosing = 0.2;

    // Copies the selection (or takes the clipboard's text) and opens the card with it.
    void translate();
    // Ctrl+V (Ctrl+Shift+V in a terminal) into the window in front once the modifiers are up; the
    // box's automatic paste. Nothing while another program holds the keyboard.
    void pasteIntoFront();
    // Opens the card near the pointer for `text` and starts its translation.
    void present(const QString& text);
    void presentOrAsk(const QString& text); // asks for a selection when `text` is blank
    Q_INVOKABLE void closeTranslation();
    // The card's buttons.
    Q_INVOKABLE void copyTranslation();
    Q_INVOKABLE void replaceTranslation();
    // A key typed into the card (a Qt key code); true when the card used it: Esc closes it.
    bool cardKey(int key);

    TranslateModel& tmodel() { return tmodel_; }
    // Made when the card first opens; none without views.
    KeyPanel* translationPanel();
    bool cardIn() const { return cardIn_; }
    const Rect& cardFrame() const { return cardFrame_; }
    // The window that was active when the card opened; a replacement is pasted there.
    std::optional<ActiveWindow::Id> cardWindow() const { return cardWindow_; }

    // The card's panel: below the pointer, or above it when there is no room below, kept on the
    // visible frame of the screen under the pointer (its transparent margin may overhang).
    static std::optional<Rect> placeCard(const QList<ScreenInfo>& screens, Point pointer);

private:
    void orderNoticeOut();
    void pressedOutside(int button);

    Platform& platform_;
    QQmlEngine* views_;
    std::unique_ptr<Keys> keys_;
    std::unique_ptr<Clip> clip_;
    std::unique_ptr<LayoutFixer> fixer_;
    NoticeModel notice_;
    std::unique_ptr<KeyPanel> noticePanel_;
    bool noticeIn_ = false;
    Rect noticeFrame_;
    int noticeGeneration_ = 0; // the pending hide belongs to the latest show only

    TranslateModel tmodel_;
    std::unique_ptr<KeyPanel> tpanel_;
    Subscription tOutside_;
    bool cardIn_ = false;
    Rect cardFrame_;
    std::optional<ActiveWindow::Id> cardWindow_;
};

} // namespace brixol
