#include "hub/HubModel.h"

#include "hub/HubItem.h"
#include "settings/Settings.h"

namespace brixol {

HubModel::HubModel(Settings& settings, QObject* parent) : QObject(parent), s_(settings)
{
    for (auto changed :
         {&Settings::pointerChanged, &Settings::spotlightChanged, &Settings::zoomOnChanged, &Settings::keysChanged})
        connect(&s_, changed, this, &HubModel::onItemsChanged);
}

void HubModel::setShown(bool v)
{
    if (shown_ == v)
        return;
    shown_ = v;
    emit shownChanged();
}

void HubModel::setFlash(std::optional<int> id)
{
    if (flash_ == id)
        return;
    flash_ = id;
    emit flashChanged();
}

QVariantList HubModel::items() const
{
    QVariantList out;
    for (const HubItem& item : HubView::items())
        out << QVariantMap{{"id", item.id}, {"key", item.key}, {"icon", item.icon}, {"title", item.title}};
    return out;
}

bool HubModel::isOn(int id) const
{
    switch (id) {
    case 35: return prompterShown_;
    case 4: return s_.pointer();
    case 1: return s_.spotlight();
    case 6: return s_.zoomOn();
    case 40: return s_.keys();
    default: return false;
    }
}

QVariantList HubModel::onItems() const
{
    QVariantList out;
    for (const HubItem& item : HubView::items())
        if (isOn(item.id))
            out << item.id;
    return out;
}

void HubModel::setPrompterShown(bool v)
{
    if (prompterShown_ == v)
        return;
    prompterShown_ = v;
    emit onItemsChanged();
}

void HubModel::run(int id)
{
    if (onRun)
        onRun(id);
}

} // namespace brixol
