#include "platform/linux/PortalAppearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace brixol {

namespace {
const char* service = "org.freedesktop.portal.Desktop";
const char* path = "/org/freedesktop/portal/desktop";
const char* interface = "org.freedesktop.portal.Settings";
} // namespace

PortalAppearance::PortalAppearance()
{
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.connect(service, path, interface, "SettingChanged", this, SLOT(settingChanged(QString, QString, QDBusVariant)));
    auto call = QDBusMessage::createMethodCall(service, path, interface, "Read");
    call << QString("org.freedesktop.appearance") << QString("color-scheme");
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        QDBusPendingReply<QVariant> reply = *w;
        if (!reply.isError())
            apply(isDark(reply.value()));
        w->deleteLater();
    });
}

bool PortalAppearance::isDark(const QVariant& value)
{
    QVariant v = value;
    while (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = v.toUInt(&ok);
    return ok && scheme == 1;
}

void PortalAppearance::settingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value)
{
    if (nameSpace == "org.freedesktop.appearance" && key == "color-scheme")
        apply(isDark(value.variant()));
}

void PortalAppearance::apply(bool dark)
{
    if (dark == dark_)
        return;
    dark_ = dark;
    for (const auto& listener : listeners_)
        listener();
}

bool PortalAppearance::dark() const
{
    return dark_;
}

void PortalAppearance::onChanged(std::function<void()> listener)
{
    listeners_.push_back(std::move(listener));
}

} // namespace brixol
