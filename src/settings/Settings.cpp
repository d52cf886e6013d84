#include "settings/Settings.h"

#include <QJsonValue>
#include <QLoggingCategory>

#include <cmath>

namespace brixol {

namespace {

Q_LOGGING_CATEGORY(lcSettings, "brixol.settings")

Settings* sharedStore = nullptr;

QJsonValue toJson(bool v)
{
    return v;
}
QJsonValue toJson(double v)
{
    return v;
}
template <class E> QJsonValue toJson(E v)
{
    return rawValue(v);
}

// The script goes to the domain as text: no JSON value copies a long one at every keystroke.
void write(UserDefaults& d, const char* key, const QString& v)
{
    d.setString(QString::fromLatin1(key), v);
}
template <class T> void write(UserDefaults& d, const char* key, const T& v)
{
    d.setValue(QString::fromLatin1(key), toJson(v));
}

// Load rules: a switch takes a stored boolean (or the numbers 0 and 1); an amount takes a finite
// number; an option takes a string equal to one of its raw values; the script takes a string.
// Anything else is unusable and gives the default.
std::optional<bool> readBool(const QJsonValue& v)
{
    if (v.isBool())
        return v.toBool();
    if (v.isDouble() && (v.toDouble() == 0 || v.toDouble() == 1))
        return v.toDouble() == 1;
    return std::nullopt;
}

std::optional<double> readDouble(const QJsonValue& v)
{
    if (v.isDouble() && std::isfinite(v.toDouble()))
        return v.toDouble();
    return std::nullopt;
}

template <class E> std::optional<E> readOption(const QJsonValue& v)
{
    return v.isString() ? fromRawValue<E>(v.toString()) : std::nullopt;
}

std::optional<QString> readString(const QJsonValue& v)
{
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

bool loadBool(const QJsonValue& v, bool fallback)
{
    return readBool(v).value_or(fallback);
}

double loadDouble(const QJsonValue& v, double fallback)
{
    return readDouble(v).value_or(fallback);
}

template <class E> E loadOption(const QJsonValue& v, E fallback)
{
    return readOption<E>(v).value_or(fallback);
}

QString loadString(const QJsonValue& v)
{
    return readString(v).value_or(QString());
}

// Whether a stored value, present under a stored member's key, is one its load rule takes.
bool usable(const QString& key, const QJsonValue& v)
{
    static const QStringList doubles = {"size",      "spotRadius",   "dim",          "zoom",
                                        "keepHours", "prompterSize", "prompterSpeed"};
    if (key == "accent" || key == "penAccent" || key == "markAccent")
        return readOption<Accent>(v).has_value();
    if (key == "ringStyle")
        return readOption<RingStyle>(v).has_value();
    if (key == "markStyle")
        return readOption<MarkStyle>(v).has_value();
    if (key == "prompterText")
        return readString(v).has_value();
    if (doubles.contains(key))
        return readDouble(v).has_value();
    return readBool(v).has_value();
}

} // namespace

Settings::Settings(UserDefaults& domain, LoginItem& loginItem, QObject* parent)
    : QObject(parent), d_(domain), loginItem_(loginItem)
{
    load();
    loginEnabled_.setSilently(loginItem_.status() == LoginItem::Status::Enabled);
}

Settings& Settings::install(UserDefaults& domain, LoginItem& loginItem)
{
    if (!sharedStore)
        sharedStore = new Settings(domain, loginItem);
    return *sharedStore;
}

Settings& Settings::shared()
{
    Q_ASSERT_X(sharedStore, "Settings::shared", "the store is made by Settings::install at start-up");
    return *sharedStore;
}

QStringList Settings::persistedKeys()
{
    return {"enabled",      "ring",         "spotlight",     "clicks",    "sounds",      "trail",
            "shake",        "autoFade",     "accent",        "penAccent", "ringStyle",   "size",
            "spotRadius",   "dim",          "zoom",          "keys",      "keysAll",     "boxOn",
            "keepHours",    "autoPaste",    "layoutFix",     "pointer",   "autoMeeting", "smartInk",
            "prompterText", "prompterSize", "prompterSpeed", "markStyle", "markAccent"};
}

template <class T, class Signal> void Settings::assign(Published<T>& member, T v, const char* key, Signal changed)
{
    emit willChange();
    member.assign(std::move(v));
    write(d_, key, member.value());
    emit(this->*changed)();
}

template <class T, class Signal> void Settings::assignRuntime(Published<T>& member, T v, Signal changed)
{
    emit willChange();
    member.assign(std::move(v));
    emit(this->*changed)();
}

QStringList Settings::unusableStoredKeys(const UserDefaults& domain)
{
    QStringList out;
    for (const QString& key : persistedKeys()) {
        const QJsonValue v = domain.value(key);
        if (!v.isUndefined() && !usable(key, v))
            out << key;
    }
    return out;
}

void Settings::load()
{
    // Loading writes every member back: what the user had under a key whose value is unusable is
    // kept aside first, and the reset is named, so nothing is lost without a word.
    if (const QStringList reset = unusableStoredKeys(d_); !reset.isEmpty()) {
        d_.keepCopy();
        qCWarning(lcSettings) << "stored values of the wrong type or unknown, reset to their defaults:"
                              << reset.join(", ");
    }
    setEnabled(loadBool(d_.value("enabled"), true));
    setRing(loadBool(d_.value("ring"), true));
    setSpotlight(loadBool(d_.value("spotlight"), false));
    setClicks(loadBool(d_.value("clicks"), true));
    setSounds(loadBool(d_.value("sounds"), false));
    setTrail(loadBool(d_.value("trail"), false));
    setShake(loadBool(d_.value("shake"), true));
    setAutoFade(loadBool(d_.value("autoFade"), false));
    setAccent(loadOption(d_.value("accent"), Accent::ink));
    setPenAccent(loadOption(d_.value("penAccent"), Accent::red));
    setRingStyle(loadOption(d_.value("ringStyle"), RingStyle::ring));
    setSize(loadDouble(d_.value("size"), 1.0));
    setSpotRadius(loadDouble(d_.value("spotRadius"), 150.0));
    setDim(loadDouble(d_.value("dim"), 0.55));
    setZoom(loadDouble(d_.value("zoom"), 2.0));
    setKeys(loadBool(d_.value("keys"), false));
    setKeysAll(loadBool(d_.value("keysAll"), false));
    setBoxOn(loadBool(d_.value("boxOn"), true));
    setKeepHours(loadDouble(d_.value("keepHours"), 1.0));
    setAutoPaste(loadBool(d_.value("autoPaste"), false));
    setLayoutFix(loadBool(d_.value("layoutFix"), true));
    setPointer(loadBool(d_.value("pointer"), false));
    setAutoMeeting(loadBool(d_.value("autoMeeting"), true));
    setSmartInk(loadBool(d_.value("smartInk"), true));
    setPrompterText(loadString(d_.value("prompterText")));
    setPrompterSize(loadDouble(d_.value("prompterSize"), 30.0));
    setPrompterSpeed(loadDouble(d_.value("prompterSpeed"), 40.0));
    setMarkStyle(loadOption(d_.value("markStyle"), MarkStyle::fill));
    setMarkAccent(loadOption(d_.value("markAccent"), Accent::blue));
}

void Settings::setEnabled(bool v)
{
    assign(enabled_, bool(v), "enabled", &Settings::enabledChanged);
}

void Settings::setRing(bool v)
{
    assign(ring_, bool(v), "ring", &Settings::ringChanged);
}

void Settings::setSpotlight(bool v)
{
    assign(spotlight_, bool(v), "spotlight", &Settings::spotlightChanged);
}

void Settings::setClicks(bool v)
{
    assign(clicks_, bool(v), "clicks", &Settings::clicksChanged);
}

void Settings::setSounds(bool v)
{
    assign(sounds_, bool(v), "sounds", &Settings::soundsChanged);
}

void Settings::setTrail(bool v)
{
    assign(trail_, bool(v), "trail", &Settings::trailChanged);
}

void Settings::setShake(bool v)
{
    assign(shake_, bool(v), "shake", &Settings::shakeChanged);
}

void Settings::setAutoFade(bool v)
{
    assign(autoFade_, bool(v), "autoFade", &Settings::autoFadeChanged);
}

void Settings::setAccent(Accent v)
{
    assign(accent_, Accent(v), "accent", &Settings::accentChanged);
}

void Settings::setPenAccent(Accent v)
{
    assign(penAccent_, Accent(v), "penAccent", &Settings::penAccentChanged);
}

void Settings::setRingStyle(RingStyle v)
{
    assign(ringStyle_, RingStyle(v), "ringStyle", &Settings::ringStyleChanged);
}

void Settings::setSize(double v)
{
    assign(size_, double(v), "size", &Settings::sizeChanged);
}

void Settings::setSpotRadius(double v)
{
    assign(spotRadius_, double(v), "spotRadius", &Settings::spotRadiusChanged);
}

void Settings::setDim(double v)
{
    assign(dim_, double(v), "dim", &Settings::dimChanged);
}

void Settings::setZoom(double v)
{
    assign(zoom_, double(v), "zoom", &Settings::zoomChanged);
}

void Settings::setKeys(bool v)
{
    assign(keys_, bool(v), "keys", &Settings::keysChanged);
}

void Settings::setKeysAll(bool v)
{
    assign(keysAll_, bool(v), "keysAll", &Settings::keysAllChanged);
}

void Settings::setBoxOn(bool v)
{
    assign(boxOn_, bool(v), "boxOn", &Settings::boxOnChanged);
}

void Settings::setKeepHours(double v)
{
    assign(keepHours_, double(v), "keepHours", &Settings::keepHoursChanged);
}

void Settings::setAutoPaste(bool v)
{
    assign(autoPaste_, bool(v), "autoPaste", &Settings::autoPasteChanged);
}

void Settings::setLayoutFix(bool v)
{
    assign(layoutFix_, bool(v), "layoutFix", &Settings::layoutFixChanged);
}

void Settings::setSmartInk(bool v)
{
    assign(smartInk_, bool(v), "smartInk", &Settings::smartInkChanged);
}

void Settings::setPointer(bool v)
{
    assign(pointer_, bool(v), "pointer", &Settings::pointerChanged);
}

void Settings::setAutoMeeting(bool v)
{
    assign(autoMeeting_, bool(v), "autoMeeting", &Settings::autoMeetingChanged);
}

void Settings::setMeetingApp(const std::optional<QString>& v)
{
    assignRuntime(meetingApp_, std::optional<QString>(v), &Settings::meetingAppChanged);
}

void Settings::setPrompterText(const QString& v)
{
    if (v.size() > maxPrompterTextLength) {
        qCWarning(lcSettings) << "the teleprompter script is cut from" << v.size() << "to" << maxPrompterTextLength
                              << "characters";
        assign(prompterText_, v.left(maxPrompterTextLength), "prompterText", &Settings::prompterTextChanged);
        return;
    }
    assign(prompterText_, QString(v), "prompterText", &Settings::prompterTextChanged);
}

void Settings::setPrompterSize(double v)
{
    assign(prompterSize_, double(v), "prompterSize", &Settings::prompterSizeChanged);
}

void Settings::setPrompterSpeed(double v)
{
    assign(prompterSpeed_, double(v), "prompterSpeed", &Settings::prompterSpeedChanged);
}

void Settings::setMarkStyle(MarkStyle v)
{
    assign(markStyle_, MarkStyle(v), "markStyle", &Settings::markStyleChanged);
}

void Settings::setMarkAccent(Accent v)
{
    assign(markAccent_, Accent(v), "markAccent", &Settings::markAccentChanged);
}

void Settings::setDrawing(bool v)
{
    assignRuntime(drawing_, bool(v), &Settings::drawingChanged);
}

void Settings::setZoomOn(bool v)
{
    assignRuntime(zoomOn_, bool(v), &Settings::zoomOnChanged);
}

void Settings::setTool(Tool v)
{
    assignRuntime(tool_, Tool(v), &Settings::toolChanged);
}

void Settings::setLoginEnabled(bool v)
{
    assignRuntime(loginEnabled_, bool(v), &Settings::loginEnabledChanged);
}

void Settings::setAccentRaw(const QString& raw)
{
    if (const auto v = fromRawValue<Accent>(raw))
        setAccent(*v);
}

void Settings::setPenAccentRaw(const QString& raw)
{
    if (const auto v = fromRawValue<Accent>(raw))
        setPenAccent(*v);
}

void Settings::setRingStyleRaw(const QString& raw)
{
    if (const auto v = fromRawValue<RingStyle>(raw))
        setRingStyle(*v);
}

void Settings::setMarkStyleRaw(const QString& raw)
{
    if (const auto v = fromRawValue<MarkStyle>(raw))
        setMarkStyle(*v);
}

void Settings::setMarkAccentRaw(const QString& raw)
{
    if (const auto v = fromRawValue<Accent>(raw))
        setMarkAccent(*v);
}

void Settings::setToolRaw(int raw)
{
    if (const auto v = toolFromRawValue(raw))
        setTool(*v);
}

void Settings::refreshLogin()
{
    setLoginEnabled(loginItem_.status() == LoginItem::Status::Enabled);
}

void Settings::setLogin(bool on)
{
    // A refusal of the system is not reported; the re-read status below is what the panel shows,
    // and "loginOff" keeps the user's wish either way.
    if (on)
        loginItem_.registerItem();
    else
        loginItem_.unregisterItem();
    d_.setValue("loginOff", !on);
    refreshLogin();
}

} // namespace brixol
