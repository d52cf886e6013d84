// The shell's meeting detection and the screen-capture permission prompt.

#include "shell/AppDelegate.h"

namespace brixol {

namespace {
constexpr double meetingScanInterval = 2.0;
}

const std::vector<AppDelegate::MeetingProgram>& AppDelegate::meetingApps()
{
    static const std::vector<MeetingProgram> table{
        {"zoom", "Zoom"},   {"ZoomLauncher", "Zoom"},     {"teams", "Teams"}, {"teams-for-linux", "Teams"},
        {"webex", "Webex"}, {"CiscoCollabHost", "Webex"},
    };
    return table;
}

// The display names of the running meeting programs, in ascending process id.
QStringList AppDelegate::meetingMatches() const
{
    QStringList names;
    for (const ProcessInfo& p : platform.processes->running())
        for (const MeetingProgram& m : meetingApps())
            if (p.name == QLatin1String(m.executable))
                names << m.name;
    return names;
}

void AppDelegate::watchMeetings()
{
    refreshMeeting();
    platform.scheduler->after(meetingScanInterval, this, [this] { scanMeetings(); });
}

// Linux announces no program launches, so the process list is read every 2 s; the setting is
// written only when what runs has changed.
void AppDelegate::scanMeetings()
{
    if (meetingMatches() != lastMeetingMatches_)
        refreshMeeting();
    platform.scheduler->after(meetingScanInterval, this, [this] { scanMeetings(); });
}

void AppDelegate::refreshMeeting()
{
    const QStringList matches = meetingMatches();
    lastMeetingMatches_ = matches;
    s.setMeetingApp(matches.isEmpty() ? std::nullopt : std::optional<QString>(matches.first()));
}

AppDelegate::CaptureAlert AppDelegate::captureAlert(CaptureUse use, const QString& reason)
{
    const QString why = reason.isEmpty() ? QString("تعذّر التقاط الشاشة لسبب غير معروف.") : reason;
    switch (use) {
    case CaptureUse::zoom:
        return {"تعذّر تكبير الشاشة", why + "\n\n" + "بريكسول لا يسجّل ولا يحفظ أي شيء؛ يكبّر ما تراه على الشاشة فقط."};
    case CaptureUse::textRecognition:
        return {"تعذّر التقاط المنطقة لقراءة نصها",
                why + "\n\n" + "بريكسول لا يسجّل ولا يحفظ أي شيء؛ يقرأ نص المنطقة التي تحدّدها فقط."};
    }
    return {};
}

void AppDelegate::askCapturePermission(CaptureUse use, const QString& reason)
{
    const bool zoomWasOn = s.zoomOn();
    s.setZoomOn(false);
    if (magnifier)
        magnifier->stop();
    if (panelShown())
        hidePanel();

    UserDefaults& d = s.d();
    if (!d.boolValue("askedCapture")) {
        // X11 asks nobody's permission to capture: the first request is granted at once. The zoom
        // goes back to what it was, so a failed region screenshot never switches it on.
        d.setValue("askedCapture", true);
        s.setZoomOn(zoomWasOn);
        return;
    }
    // There is no permission to grant on Linux: the alert says what failed and why, and offers
    // no settings page to open.
    const CaptureAlert alert = captureAlert(use, reason);
    platform.alerts->run(alert.title, alert.body, {"لاحقاً"});
}

} // namespace brixol
