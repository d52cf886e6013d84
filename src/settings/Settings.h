#pragma once

#include "core/Published.h"
#include "platform/LoginItem.h"
#include "platform/SelectionColor.h"
#include "platform/UserDefaults.h"
#include "settings/Tokens.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace brixol {

// Every user setting and a few pieces of shared run-time state. Each assignment announces itself
// (the store-wide willChange, then the member's stream, before the value is stored) and is written
// through to the program's preference domain at once, even when the value did not change.
// Members marked run-time are never stored and start from their default at every launch.
class Settings : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool ring READ ring WRITE setRing NOTIFY ringChanged)
    Q_PROPERTY(bool spotlight READ spotlight WRITE setSpotlight NOTIFY spotlightChanged)
    Q_PROPERTY(bool clicks READ clicks WRITE setClicks NOTIFY clicksChanged)
    Q_PROPERTY(bool sounds READ sounds WRITE setSounds NOTIFY soundsChanged)
    Q_PROPERTY(bool trail READ trail WRITE setTrail NOTIFY trailChanged)
    Q_PROPERTY(bool shake READ shake WRITE setShake NOTIFY shakeChanged)
    Q_PROPERTY(bool autoFade READ autoFade WRITE setAutoFade NOTIFY autoFadeChanged)
    Q_PROPERTY(QString accent READ accentRaw WRITE setAccentRaw NOTIFY accentChanged)
    Q_PROPERTY(QString penAccent READ penAccentRaw WRITE setPenAccentRaw NOTIFY penAccentChanged)
    Q_PROPERTY(QString ringStyle READ ringStyleRaw WRITE setRingStyleRaw NOTIFY ringStyleChanged)
    Q_PROPERTY(double size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(double spotRadius READ spotRadius WRITE setSpotRadius NOTIFY spotRadiusChanged)
    Q_PROPERTY(double dim READ dim WRITE setDim NOTIFY dimChanged)
    Q_PROPERTY(double zoom READ zoom WRITE setZoom NOTIFY zoomChanged)
    Q_PROPERTY(bool keys READ keys WRITE setKeys NOTIFY keysChanged)
    Q_PROPERTY(bool keysAll READ keysAll WRITE setKeysAll NOTIFY keysAllChanged)
    Q_PROPERTY(bool boxOn READ boxOn WRITE setBoxOn NOTIFY boxOnChanged)
    Q_PROPERTY(double keepHours READ keepHours WRITE setKeepHours NOTIFY keepHoursChanged)
    Q_PROPERTY(bool autoPaste READ autoPaste WRITE setAutoPaste NOTIFY autoPasteChanged)
    Q_PROPERTY(bool layoutFix READ layoutFix WRITE setLayoutFix NOTIFY layoutFixChanged)
    Q_PROPERTY(bool smartInk READ smartInk WRITE setSmartInk NOTIFY smartInkChanged)
    Q_PROPERTY(bool pointer READ pointer WRITE setPointer NOTIFY pointerChanged)
    Q_PROPERTY(bool autoMeeting READ autoMeeting WRITE setAutoMeeting NOTIFY autoMeetingChanged)
    Q_PROPERTY(QString meetingApp READ meetingAppText NOTIFY meetingAppChanged)
    Q_PROPERTY(QString prompterText READ prompterText WRITE setPrompterText NOTIFY prompterTextChanged)
    Q_PROPERTY(double prompterSize READ prompterSize WRITE setPrompterSize NOTIFY prompterSizeChanged)
    Q_PROPERTY(double prompterSpeed READ prompterSpeed WRITE setPrompterSpeed NOTIFY prompterSpeedChanged)
    Q_PROPERTY(QString markStyle READ markStyleRaw WRITE setMarkStyleRaw NOTIFY markStyleChanged)
    Q_PROPERTY(QString markAccent READ markAccentRaw WRITE setMarkAccentRaw NOTIFY markAccentChanged)
    Q_PROPERTY(bool drawing READ drawing WRITE setDrawing NOTIFY drawingChanged)
    Q_PROPERTY(bool zoomOn READ zoomOn WRITE setZoomOn NOTIFY zoomOnChanged)
    Q_PROPERTY(int tool READ toolRaw WRITE setToolRaw NOTIFY toolChanged)
    Q_PROPERTY(bool loginEnabled READ loginEnabled WRITE setLoginEnabled NOTIFY loginEnabledChanged)

public:
    // Loads every stored member in its fixed order; an unusable stored value gives the default,
    // which is written back. `loginEnabled` comes from the login item.
    Settings(UserDefaults& domain, LoginItem& loginItem, QObject* parent = nullptr);

    // The one store of the running program (made by install()).
    static Settings& shared();
    static Settings& install(UserDefaults& domain, LoginItem& loginItem);

    // Every stored member's key, in load order.
    static QStringList persistedKeys();
    // The longest script the store keeps, in characters (UTF-16 code units); a longer one is cut.
    static constexpr qsizetype maxPrompterTextLength = 1'000'000;
    // The stored members' keys, in load order, whose value in `domain` the load rules do not take.
    static QStringList unusableStoredKeys(const UserDefaults& domain);

    UserDefaults& d() const { return d_; }

    // The login item (launch at login).
    void refreshLogin();
    void setLogin(bool on);

    // ---- System preferences shown with the settings (SystemPreferences.cpp) ----
    // The desktop's text-selection colour and the screenshot tool's thumbnail, kept by services
    // of the desktop; without them the colour reads as "Auto" and nothing is written.
    void useSystemPreferences(SelectionColor* selection, UserDefaults* screenshotDomain);

    // One choice of selection colour; equal when all five fields are.
    struct SelColor {
        QString id;
        QString name;
        double r;
        double g;
        double b;
        QColor color() const;
        bool operator==(const SelColor&) const = default;
    };
    // The nine choices, "Auto" first.
    static const std::vector<SelColor>& selColors();
    // The choice the desktop uses now, read at every access.
    SelColor selColor() const;
    void setSelColor(const SelColor& c);
    // The choice a stored value string stands for, and the value string stored for a choice
    // (none for "Auto").
    static SelColor selColorFor(const std::optional<QString>& stored);
    static std::optional<QString> selColorValue(const SelColor& c);
    // The entry of `table` nearest to r, g, b by the sum of the differences; on a tie the earlier.
    static const SelColor& nearestSelColor(double r, double g, double b, const std::vector<SelColor>& table);

    // Whether the screenshot tool's floating thumbnail is off. Only kept: no screenshot tool of
    // this desktop reads it.
    bool macThumbnailOff() const;
    void setMacThumbnailOff(bool off);
    // ---- end of the system preferences ----

    bool enabled() const { return enabled_.value(); }
    void setEnabled(bool v);
    Published<bool>& enabledStream() { return enabled_; }
    bool ring() const { return ring_.value(); }
    void setRing(bool v);
    Published<bool>& ringStream() { return ring_; }
    bool spotlight() const { return spotlight_.value(); }
    void setSpotlight(bool v);
    Published<bool>& spotlightStream() { return spotlight_; }
    bool clicks() const { return clicks_.value(); }
    void setClicks(bool v);
    Published<bool>& clicksStream() { return clicks_; }
    bool sounds() const { return sounds_.value(); }
    void setSounds(bool v);
    Published<bool>& soundsStream() { return sounds_; }
    bool trail() const { return trail_.value(); }
    void setTrail(bool v);
    Published<bool>& trailStream() { return trail_; }
    bool shake() const { return shake_.value(); }
    void setShake(bool v);
    Published<bool>& shakeStream() { return shake_; }
    bool autoFade() const { return autoFade_.value(); }
    void setAutoFade(bool v);
    Published<bool>& autoFadeStream() { return autoFade_; }
    Accent accent() const { return accent_.value(); }
    void setAccent(Accent v);
    Published<Accent>& accentStream() { return accent_; }
    Accent penAccent() const { return penAccent_.value(); }
    void setPenAccent(Accent v);
    Published<Accent>& penAccentStream() { return penAccent_; }
    RingStyle ringStyle() const { return ringStyle_.value(); }
    void setRingStyle(RingStyle v);
    Published<RingStyle>& ringStyleStream() { return ringStyle_; }
    double size() const { return size_.value(); }
    void setSize(double v);
    Published<double>& sizeStream() { return size_; }
    double spotRadius() const { return spotRadius_.value(); }
    void setSpotRadius(double v);
    Published<double>& spotRadiusStream() { return spotRadius_; }
    double dim() const { return dim_.value(); }
    void setDim(double v);
    Published<double>& dimStream() { return dim_; }
    double zoom() const { return zoom_.value(); }
    void setZoom(double v);
    Published<double>& zoomStream() { return zoom_; }
    bool keys() const { return keys_.value(); }
    void setKeys(bool v);
    Published<bool>& keysStream() { return keys_; }
    bool keysAll() const { return keysAll_.value(); }
    void setKeysAll(bool v);
    Published<bool>& keysAllStream() { return keysAll_; }
    bool boxOn() const { return boxOn_.value(); }
    void setBoxOn(bool v);
    Published<bool>& boxOnStream() { return boxOn_; }
    double keepHours() const { return keepHours_.value(); }
    void setKeepHours(double v);
    Published<double>& keepHoursStream() { return keepHours_; }
    bool autoPaste() const { return autoPaste_.value(); }
    void setAutoPaste(bool v);
    Published<bool>& autoPasteStream() { return autoPaste_; }
    bool layoutFix() const { return layoutFix_.value(); }
    void setLayoutFix(bool v);
    Published<bool>& layoutFixStream() { return layoutFix_; }
    bool smartInk() const { return smartInk_.value(); }
    void setSmartInk(bool v);
    Published<bool>& smartInkStream() { return smartInk_; }
    bool pointer() const { return pointer_.value(); }
    void setPointer(bool v);
    Published<bool>& pointerStream() { return pointer_; }
    bool autoMeeting() const { return autoMeeting_.value(); }
    void setAutoMeeting(bool v);
    Published<bool>& autoMeetingStream() { return autoMeeting_; }
    std::optional<QString> meetingApp() const { return meetingApp_.value(); }
    void setMeetingApp(const std::optional<QString>& v);
    Published<std::optional<QString>>& meetingAppStream() { return meetingApp_; }
    QString prompterText() const { return prompterText_.value(); }
    void setPrompterText(const QString& v);
    Published<QString>& prompterTextStream() { return prompterText_; }
    double prompterSize() const { return prompterSize_.value(); }
    void setPrompterSize(double v);
    Published<double>& prompterSizeStream() { return prompterSize_; }
    double prompterSpeed() const { return prompterSpeed_.value(); }
    void setPrompterSpeed(double v);
    Published<double>& prompterSpeedStream() { return prompterSpeed_; }
    MarkStyle markStyle() const { return markStyle_.value(); }
    void setMarkStyle(MarkStyle v);
    Published<MarkStyle>& markStyleStream() { return markStyle_; }
    Accent markAccent() const { return markAccent_.value(); }
    void setMarkAccent(Accent v);
    Published<Accent>& markAccentStream() { return markAccent_; }
    bool drawing() const { return drawing_.value(); }
    void setDrawing(bool v);
    Published<bool>& drawingStream() { return drawing_; }
    bool zoomOn() const { return zoomOn_.value(); }
    void setZoomOn(bool v);
    Published<bool>& zoomOnStream() { return zoomOn_; }
    Tool tool() const { return tool_.value(); }
    void setTool(Tool v);
    Published<Tool>& toolStream() { return tool_; }
    bool loginEnabled() const { return loginEnabled_.value(); }
    void setLoginEnabled(bool v);
    Published<bool>& loginEnabledStream() { return loginEnabled_; }

    // The views' forms of the option members: raw values (an unknown one is ignored).
    QString accentRaw() const { return rawValue(accent()); }
    void setAccentRaw(const QString& raw);
    QString penAccentRaw() const { return rawValue(penAccent()); }
    void setPenAccentRaw(const QString& raw);
    QString ringStyleRaw() const { return rawValue(ringStyle()); }
    void setRingStyleRaw(const QString& raw);
    QString meetingAppText() const { return meetingApp().value_or(QString()); }
    QString markStyleRaw() const { return rawValue(markStyle()); }
    void setMarkStyleRaw(const QString& raw);
    QString markAccentRaw() const { return rawValue(markAccent()); }
    void setMarkAccentRaw(const QString& raw);
    int toolRaw() const { return rawValue(tool()); }
    void setToolRaw(int raw);

signals:
    // Before any member changes (and when a system preference shown with the settings changes).
    void willChange();
    void enabledChanged();
    void ringChanged();
    void spotlightChanged();
    void clicksChanged();
    void soundsChanged();
    void trailChanged();
    void shakeChanged();
    void autoFadeChanged();
    void accentChanged();
    void penAccentChanged();
    void ringStyleChanged();
    void sizeChanged();
    void spotRadiusChanged();
    void dimChanged();
    void zoomChanged();
    void keysChanged();
    void keysAllChanged();
    void boxOnChanged();
    void keepHoursChanged();
    void autoPasteChanged();
    void layoutFixChanged();
    void smartInkChanged();
    void pointerChanged();
    void autoMeetingChanged();
    void meetingAppChanged();
    void prompterTextChanged();
    void prompterSizeChanged();
    void prompterSpeedChanged();
    void markStyleChanged();
    void markAccentChanged();
    void drawingChanged();
    void zoomOnChanged();
    void toolChanged();
    void loginEnabledChanged();
    void selColorChanged();
    void macThumbnailOffChanged();

private:
    void load();
    template <class T, class Signal> void assign(Published<T>& member, T v, const char* key, Signal changed);
    template <class T, class Signal> void assignRuntime(Published<T>& member, T v, Signal changed);

    UserDefaults& d_;
    LoginItem& loginItem_;
    SelectionColor* selection_ = nullptr;
    UserDefaults* screenshotDomain_ = nullptr;

    Published<bool> enabled_{true};
    Published<bool> ring_{true};
    Published<bool> spotlight_{false};
    Published<bool> clicks_{true};
    Published<bool> sounds_{false};
    Published<bool> trail_{false};
    Published<bool> shake_{true};
    Published<bool> autoFade_{false};
    Published<Accent> accent_{Accent::ink};
    Published<Accent> penAccent_{Accent::red};
    Published<RingStyle> ringStyle_{RingStyle::ring};
    Published<double> size_{1.0};
    Published<double> spotRadius_{150.0};
    Published<double> dim_{0.55};
    Published<double> zoom_{2.0};
    Published<bool> keys_{false};
    Published<bool> keysAll_{false};
    Published<bool> boxOn_{true};
    Published<double> keepHours_{1.0};
    Published<bool> autoPaste_{false};
    Published<bool> layoutFix_{true};
    Published<bool> smartInk_{true};
    Published<bool> pointer_{false};
    Published<bool> autoMeeting_{true};
    Published<std::optional<QString>> meetingApp_{std::nullopt};
    Published<QString> prompterText_{QString()};
    Published<double> prompterSize_{30.0};
    Published<double> prompterSpeed_{40.0};
    Published<MarkStyle> markStyle_{MarkStyle::fill};
    Published<Accent> markAccent_{Accent::blue};
    Published<bool> drawing_{false};
    Published<bool> zoomOn_{false};
    Published<Tool> tool_{Tool::pen};
    Published<bool> loginEnabled_{false};
};

} // namespace brixol
