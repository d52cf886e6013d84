#include "panel/PanelModel.h"

#include "panel/PanelTexts.h"
#include "ui/Kit.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPalette>

#include <climits>
#include <cmath>

namespace brixol {

namespace {

Q_LOGGING_CATEGORY(lcPanelModel, "brixol.panel")

// Stored amounts are binary fractions: 1.15 × 100 is 114.99999999999999. Allowing this much
// before truncating shows what the user set without rounding up anything real.
constexpr double truncationAllowance = 1e-6;

std::optional<long long> truncated(double v)
{
    if (!std::isfinite(v))
        return std::nullopt;
    const double t = std::trunc(v + std::copysign(truncationAllowance, v));
    if (std::fabs(t) > double(INT_MAX))
        return std::nullopt;
    return static_cast<long long>(t);
}

} // namespace

PanelModel::PanelModel(Settings& settings, Scheduler& scheduler, Actions actions, QObject* parent)
    : QObject(parent), s(settings), scheduler_(scheduler), actions_(std::move(actions))
{
    // The tab shown first may be chosen for testing; the panel never writes it.
    const QJsonValue debugTab = s.d().value("debugTab");
    tab_ = debugTab.isDouble() ? debugTab.toInt() : 0;
    trusted_ = readTrust();

    connect(&s, &Settings::pointerChanged, this, &PanelModel::pointerSubtitleChanged);
    connect(&s, &Settings::autoMeetingChanged, this, &PanelModel::pointerSubtitleChanged);
    connect(&s, &Settings::meetingAppChanged, this, &PanelModel::pointerSubtitleChanged);
    connect(&s, &Settings::sizeChanged, this, &PanelModel::sizeTextChanged);
    connect(&s, &Settings::spotRadiusChanged, this, &PanelModel::spotRadiusTextChanged);
    connect(&s, &Settings::dimChanged, this, &PanelModel::dimTextChanged);
    connect(&s, &Settings::zoomChanged, this, &PanelModel::zoomTextChanged);
    connect(&s, &Settings::selColorChanged, this, &PanelModel::selColorChanged);
    connect(&s, &Settings::selColorChanged, this, &PanelModel::applySelColor);

    autoColor_ = QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    autoText_ = QGuiApplication::palette().color(QPalette::Active, QPalette::HighlightedText);
    applySelColor();
}

QVariantList PanelModel::selColors() const
{
    QVariantList out;
    for (const Settings::SelColor& c : Settings::selColors())
        out << QVariantMap{{"id", c.id}, {"name", c.name}, {"color", c.color()}};
    return out;
}

QColor PanelModel::selPreview() const
{
    const Settings::SelColor c = s.selColor();
    return c.id == "Auto" ? autoColor_ : c.color();
}

void PanelModel::chooseSelColor(const QString& id)
{
    for (const Settings::SelColor& c : Settings::selColors())
        if (c.id == id)
            s.setSelColor(c);
}

void PanelModel::applySelColor()
{
    QPalette palette = QGuiApplication::palette();
    const QColor now = selPreview();
    if (palette.color(QPalette::Highlight) == now)
        return;
    palette.setColor(QPalette::Highlight, now);
    // The colours on offer are light: selected text stays dark on them.
    palette.setColor(QPalette::HighlightedText, s.selColor().id == "Auto" ? autoText_ : QColor(0x0B, 0x0B, 0x0C));
    QGuiApplication::setPalette(palette);
}

QVariantMap PanelModel::texts()
{
    return panelTextMap();
}

QStringList PanelModel::tabTitles()
{
    return {panelText("tabShow"), panelText("tabText"), panelText("tabBox"), panelText("tabGeneral")};
}

const std::vector<PanelModel::Tile>& PanelModel::tileTable()
{
    static const std::vector<Tile> table{
        {"pencil.tip", panelText("tileDraw"), "D", false},
        {"text.line.first.and.arrowtriangle.forward", panelText("tilePrompter"), "P", false},
        {"textformat.size.larger", panelText("tileStage"), "B", true},
        {"text.viewfinder", panelText("tileOcr"), "O", true},
    };
    return table;
}

QVariantList PanelModel::tiles() const
{
    QVariantList out;
    int i = 0;
    for (const Tile& tile : tileTable()) {
        out << QVariantMap{
            {"icon", tile.icon}, {"title", tile.title}, {"shortcut", tile.shortcut}, {"available", tileAvailable(i)}};
        ++i;
    }
    return out;
}

QVariantList PanelModel::accents() const
{
    QVariantList out;
    for (Accent a : allCases<Accent>())
        out << QVariantMap{{"raw", rawValue(a)}, {"color", color(a)}};
    return out;
}

QVariantList PanelModel::chips()
{
    return {
        QVariantMap{{"icon", "circle.circle"}, {"title", panelText("chipRing")}, {"member", "ring"}},
        QVariantMap{{"icon", "cursorarrow.click.2"}, {"title", panelText("chipClicks")}, {"member", "clicks"}},
        QVariantMap{{"icon", "speaker.wave.2.fill"}, {"title", panelText("chipSounds")}, {"member", "sounds"}},
        QVariantMap{{"icon", "scribble.variable"}, {"title", panelText("chipTrail")}, {"member", "trail"}},
        QVariantMap{{"icon", "dot.radiowaves.left.and.right"}, {"title", panelText("chipShake")}, {"member", "shake"}},
    };
}

QVariantList PanelModel::keepChoices()
{
    return {
        QVariantMap{{"title", panelText("keepHour")}, {"hours", 1.0}},
        QVariantMap{{"title", panelText("keepDay")}, {"hours", 24.0}},
        QVariantMap{{"title", panelText("keepWeek")}, {"hours", 168.0}},
    };
}

void PanelModel::setTab(int index)
{
    // A click on the marked title writes the same index again; nothing else follows from it.
    if (index == tab_)
        return;
    tab_ = index;
    emit tabChanged();
}

int PanelModel::markedTab() const
{
    return Kit::markedTab(tab_, int(tabTitles().size()));
}

int PanelModel::pageFor(int tab)
{
    return tab >= 0 && tab <= 2 ? tab : 3;
}

int PanelModel::page() const
{
    return pageFor(tab_);
}

QString PanelModel::pointerSubtitle() const
{
    const std::optional<QString> meeting = s.meetingApp();
    if (!s.pointer() && s.autoMeeting() && meeting && !meeting->isEmpty())
        return panelText("meetingBefore") + *meeting + panelText("meetingAfter");
    return panelText("pointerSub");
}

QString PanelModel::versionText()
{
    return panelText("name") + QCoreApplication::applicationVersion();
}

QString PanelModel::percentText(double v, double fallback)
{
    std::optional<long long> n = truncated(v * 100);
    if (!n)
        n = truncated(fallback * 100);
    return QString::number(n.value_or(0)) + QChar(0x066A);
}

QString PanelModel::integerText(double v, double fallback)
{
    std::optional<long long> n = truncated(v);
    if (!n)
        n = truncated(fallback);
    return QString::number(n.value_or(0));
}

QString PanelModel::zoomText(double v, double fallback)
{
    const double shown = std::isfinite(v) && std::fabs(v) < 1e9 ? v : fallback;
    return QString(QChar(0x200E)) + QChar(0x00D7) + QString::asprintf("%.1f", shown);
}

bool PanelModel::readTrust() const
{
    return actions_.trusted ? actions_.trusted() : true;
}

void PanelModel::setTools(std::function<void()> showPrompter, std::function<void()> toggleStage,
                          std::function<void()> ocr, std::function<void()> showBox)
{
    const bool changed = bool(showPrompter) != bool(actions_.showPrompter) ||
                         bool(toggleStage) != bool(actions_.toggleStage) || bool(ocr) != bool(actions_.ocr) ||
                         bool(showBox) != bool(actions_.showBox);
    actions_.showPrompter = std::move(showPrompter);
    actions_.toggleStage = std::move(toggleStage);
    actions_.ocr = std::move(ocr);
    actions_.showBox = std::move(showBox);
    if (changed)
        emit toolsChanged();
}

void PanelModel::shown()
{
    const bool now = readTrust();
    if (now != trusted_) {
        trusted_ = now;
        emit trustedChanged();
    }
    // A colour chosen elsewhere meanwhile shows as soon as the panel is seen again.
    emit selColorChanged();
}

bool PanelModel::tileAvailable(int index) const
{
    switch (index) {
    case 0: return true;
    case 1: return bool(actions_.showPrompter);
    case 2: return bool(actions_.toggleStage);
    case 3: return bool(actions_.ocr);
    default: return false;
    }
}

void PanelModel::close()
{
    if (actions_.close)
        actions_.close();
}

void PanelModel::startLater(const std::function<void()>& tool)
{
    close();
    scheduler_.after(toolDelay, this, [tool] {
        if (tool)
            tool();
    });
}

void PanelModel::runTile(int index)
{
    if (!tileAvailable(index))
        return;
    qCDebug(lcPanelModel) << "tile" << index;
    switch (index) {
    case 0:
        close();
        s.setDrawing(true);
        break;
    case 1:
        close();
        actions_.showPrompter();
        break;
    case 2: startLater(actions_.toggleStage); break;
    case 3: startLater(actions_.ocr); break;
    default: break;
    }
}

void PanelModel::copyTextFromScreen()
{
    if (actions_.ocr)
        startLater(actions_.ocr);
}

void PanelModel::grantTrust()
{
    // The answer is read again the next time the panel comes on screen.
    if (actions_.askTrust)
        actions_.askTrust();
    close();
}

void PanelModel::openBox()
{
    if (!actions_.showBox)
        return;
    close();
    actions_.showBox();
}

void PanelModel::clearBox()
{
    if (actions_.clearBox)
        actions_.clearBox();
}

void PanelModel::quit()
{
    if (actions_.quit)
        actions_.quit();
}

} // namespace brixol
