// The settings that belong to the desktop rather than to the program: the text-selection colour
// and the screenshot thumbnail.

#include "settings/Settings.h"

#include <QLoggingCategory>
#include <QStringList>

#include <cmath>

namespace brixol {

namespace {

Q_LOGGING_CATEGORY(lcPrefs, "brixol.settings")

} // namespace

void Settings::useSystemPreferences(SelectionColor* selection, UserDefaults* screenshotDomain)
{
    selection_ = selection;
    screenshotDomain_ = screenshotDomain;
}

QColor Settings::SelColor::color() const
{
    return QColor::fromRgbF(float(r), float(g), float(b));
}

const std::vector<Settings::SelColor>& Settings::selColors()
{
    static const std::vector<SelColor> table{
        {"Auto", QString::fromUtf8("تلقائي"), 0.698, 0.843, 1.0},
        {"Purple", QString::fromUtf8("بنفسجي"), 0.968627, 0.831373, 1.0},
        {"Pink", QString::fromUtf8("وردي"), 1.0, 0.749020, 0.823529},
        {"Red", QString::fromUtf8("أحمر"), 1.0, 0.733333, 0.721569},
        {"Orange", QString::fromUtf8("برتقالي"), 1.0, 0.874510, 0.701961},
        {"Yellow", QString::fromUtf8("أصفر"), 1.0, 0.937255, 0.690196},
        {"Green", QString::fromUtf8("أخضر"), 0.752941, 0.964706, 0.678431},
        {"Mint", QString::fromUtf8("نعناعي"), 0.698039, 0.949020, 0.905882},
        {"Graphite", QString::fromUtf8("رمادي"), 0.847059, 0.847059, 0.862745},
    };
    return table;
}

Settings::SelColor Settings::selColorFor(const std::optional<QString>& stored)
{
    const std::vector<SelColor>& all = selColors();
    const SelColor& automatic = all.front();
    if (!stored)
        return automatic;
    const QStringList pieces = stored->split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return automatic;
    for (const SelColor& c : all)
        if (c.id == pieces.last())
            return c;
    if (pieces.size() < 3)
        return automatic;
    double rgb[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        rgb[i] = pieces[i].toDouble(&ok);
        if (!ok || !std::isfinite(rgb[i]))
            return automatic;
    }
    return nearestSelColor(rgb[0], rgb[1], rgb[2], all);
}

const Settings::SelColor& Settings::nearestSelColor(double r, double g, double b, const std::vector<SelColor>& table)
{
    const SelColor* best = &table.front();
    double bestSum = std::fabs(r - best->r) + std::fabs(g - best->g) + std::fabs(b - best->b);
    for (const SelColor& c : table) {
        const double sum = std::fabs(r - c.r) + std::fabs(g - c.g) + std::fabs(b - c.b);
        if (sum < bestSum) {
            best = &c;
            bestSum = sum;
        }
    }
    return *best;
}

std::optional<QString> Settings::selColorValue(const SelColor& c)
{
    if (c.id == "Auto")
        return std::nullopt;
    const QString name = c.id == "Mint" ? QStringLiteral("Other") : c.id;
    return QString::asprintf("%.6f %.6f %.6f ", c.r, c.g, c.b) + name;
}

Settings::SelColor Settings::selColor() const
{
    return selColorFor(selection_ ? selection_->value() : std::nullopt);
}

void Settings::setSelColor(const SelColor& c)
{
    if (selection_ && !selection_->setValue(selColorValue(c), c.color()))
        qCWarning(lcPrefs) << "the selection colour" << c.id << "was not stored everywhere";
    emit willChange();
    emit selColorChanged();
}

bool Settings::macThumbnailOff() const
{
    const QJsonValue shown = screenshotDomain_ ? screenshotDomain_->value("show-thumbnail") : QJsonValue();
    return shown.isBool() ? !shown.toBool() : false;
}

void Settings::setMacThumbnailOff(bool off)
{
    // Written even when unchanged, like every setting; nothing is restarted to read it.
    if (screenshotDomain_)
        screenshotDomain_->setValue("show-thumbnail", !off);
    emit willChange();
    emit macThumbnailOffChanged();
}

} // namespace brixol
