/*
 * Gathers two separate signs of a light or dark desktop: the colour scheme the settings portal
 * reports over D-Bus, and the lightness of the palette's window colour. They are neither weighed
 * nor merged here; the caller gets both. When the portal gives no usable answer its part stays
 * empty, and the palette's part is filled in regardless.
 */
#include "platform/Appearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

namespace dorvanik::platform {

namespace {

// The portal is asked before the first window: a desktop without one must not hold the start up.
constexpr int kPortalWaitMs = 300;

std::optional<unsigned> portalColourScheme()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return std::nullopt;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    const QDBusMessage reply = bus.call(call, QDBus::Block, kPortalWaitMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    // Read answers a variant that holds the value's variant.
    QVariant value = reply.arguments().constFirst();
    // Takes off one wrapping per turn, so the usual double wrapping needs two; an answer still
    // wrapped after three fails the type test below.
    for (int depth = 0; depth < 3 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth) {
        value = value.value<QDBusVariant>().variant();
    }
    bool ok = false;
    const unsigned scheme = value.toUInt(&ok);
    // toUInt would also convert a text such as "1", so the type itself is compared.
    if (!ok || value.metaType() != QMetaType::fromType<uint>()) {
        return std::nullopt;
    }
    return scheme;
}

} // namespace

DesktopAppearance desktopAppearance()
{
    DesktopAppearance appearance;
    appearance.portalColourScheme = portalColourScheme();
    appearance.windowLightness = QGuiApplication::palette().color(QPalette::Window).lightness();
    return appearance;
}

} // namespace dorvanik::platform
