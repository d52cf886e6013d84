#pragma once

#include "core/Geometry.h"
#include "platform/Screens.h"
#include "text/Clip.h"
#include "text/Keys.h"
#include "text/LayoutFixer.h"
#include "text/NoticeModel.h"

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
    KeyPanel* noticePanel() { return noticePanel_.get(); }
    // Whether the notice's panel is ordered in, and where it was last placed.
    bool noticePanelIn() const { return noticeIn_; }
    const Rect& noticeFrame() const { return noticeFrame_; }

    // Where the notice panel goes: the bottom centre of the visible frame of the screen that
    // holds `pointer`, else of the main screen; none without screens.
    static std::optional<Rect> placeNotice(const QList<ScreenInfo>& screens, Point pointer);

private:
    void orderNoticeOut();

    Platform& platform_;
    std::unique_ptr<Keys> keys_;
    std::unique_ptr<Clip> clip_;
    std::unique_ptr<LayoutFixer> fixer_;
    NoticeModel notice_;
    std::unique_ptr<KeyPanel> noticePanel_;
    bool noticeIn_ = false;
    Rect noticeFrame_;
    int noticeGeneration_ = 0; // the pending hide belongs to the latest show only
};

} // namespace brixol
