#include "text/Keys.h"

#include "core/Scheduler.h"

#include <QLoggingCategory>

namespace brixol {

Q_LOGGING_CATEGORY(lcKeys, "brixol.text.keys")

namespace {
constexpr std::uint32_t keysymC = 0x63;
constexpr std::uint32_t keysymV = 0x76;
constexpr std::uint32_t keysymHome = 0xff50;
} // namespace

const std::vector<Keys::Terminal>& Keys::terminals()
{
    // WM_CLASS classes as the programs set them. XTerm and URxvt copy on selection only; their
    // Ctrl+Shift+C is no copy.
    static const std::vector<Terminal> table{
        {"XTerm", false},
        {"UXTerm", false},
        {"URxvt", false},
        {"Rxvt", false},
        {"st-256color", true},
        {"St", true},
        {"Gnome-terminal", true},
        {"gnome-terminal-server", true},
        {"kgx", true},
        {"org.gnome.Console", true},
        {"org.gnome.Ptyxis", true},
        {"konsole", true},
        {"Konsole", true},
        {"Xfce4-terminal", true},
        {"xfce4-terminal", true},
        {"Mate-terminal", true},
        {"mate-terminal", true},
        {"Lxterminal", true},
        {"lxterminal", true},
        {"qterminal", true},
        {"QTerminal", true},
        {"Terminator", true},
        {"terminator", true},
        {"Tilix", true},
        {"com.gexperts.Tilix", true},
        {"Alacritty", true},
        {"kitty", true},
        {"org.wezfurlong.wezterm", true},
        {"foot", true},
        {"footclient", true},
        {"Sakura", true},
        {"Terminology", true},
        {"Guake", true},
        {"Tilda", true},
        {"Roxterm", true},
        {"Termite", true},
        {"Eterm", false},
    };
    return table;
}

std::optional<KeyStroke> Keys::strokeFor(Chord chord, const std::optional<QString>& windowClass)
{
    if (!windowClass)
        return std::nullopt;
    const Terminal* terminal = nullptr;
    for (const Terminal& t : terminals())
        if (*windowClass == QLatin1String(t.windowClass)) {
            terminal = &t;
            break;
        }
    if (terminal) {
        if (!terminal->copiesWithCtrlShiftC)
            return std::nullopt;
        switch (chord) {
        case Chord::copy: return KeyStroke{keysymC, KeyStroke::Control | KeyStroke::Shift};
        case Chord::paste: return KeyStroke{keysymV, KeyStroke::Control | KeyStroke::Shift};
        case Chord::selectToLineStart: return std::nullopt; // a terminal's line is not selected by keys
        }
        return std::nullopt;
    }
    switch (chord) {
    case Chord::copy: return KeyStroke{keysymC, KeyStroke::Control};
    case Chord::paste: return KeyStroke{keysymV, KeyStroke::Control};
    case Chord::selectToLineStart: return KeyStroke{keysymHome, KeyStroke::Shift};
    }
    return std::nullopt;
}

Keys::Keys(KeyPoster& poster, ActiveWindow& active, InputPoll& input, Scheduler& scheduler)
    : poster_(poster), active_(active), input_(input), scheduler_(scheduler)
{}

void Keys::setGuard(std::function<bool()> ours, std::function<void()> refused)
{
    ours_ = std::move(ours);
    refused_ = std::move(refused);
}

bool Keys::heldElsewhere()
{
    if (ours_ && ours_())
        return false;
    return poster_.keyboardGrabbed();
}

bool Keys::reachable()
{
    if (!heldElsewhere())
        return true;
    qCInfo(lcKeys) << "another program holds the keyboard; no keys are sent";
    if (refused_)
        refused_();
    return false;
}

bool Keys::post(Chord chord)
{
    if (heldElsewhere()) {
        qCInfo(lcKeys) << "another program holds the keyboard; chord" << int(chord) << "is not sent";
        return false;
    }
    const auto window = active_.current();
    const auto cls = window ? active_.windowClass(*window) : std::nullopt;
    const auto stroke = strokeFor(chord, cls);
    if (!stroke) {
        qCInfo(lcKeys) << "no key for chord" << int(chord) << "in a window of class" << cls.value_or("(unreadable)");
        return false;
    }
    return poster_.post(*stroke);
}

void Keys::afterModifiersReleased(QObject* owner, std::function<void()> action, int tries)
{
    const InputSnapshot now = input_.poll();
    constexpr std::uint8_t mask =
        InputSnapshot::Shift | InputSnapshot::Control | InputSnapshot::Alt | InputSnapshot::Super;
    if ((now.modifiers & mask) == 0 || tries >= maxTries) {
        action();
        return;
    }
    scheduler_.after(recheckInterval, owner, [this, owner, action = std::move(action), tries]() mutable {
        afterModifiersReleased(owner, std::move(action), tries + 1);
    });
}

} // namespace brixol
