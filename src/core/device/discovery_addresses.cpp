/*
 * Works out where the discovery datagram goes: either one explicit IPv4 address chosen by
 * precedence, or the broadcast addresses of the machine's usable interfaces.
 */
#include "discovery_addresses.h"

#include "model/errors.h"

#include <QNetworkInterface>

namespace VDiscoveryAddresses {

QList<QHostAddress> InterfaceBroadcasts()
{
    QList<QHostAddress> result;
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            !flags.testFlag(QNetworkInterface::CanBroadcast) || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            const QHostAddress broadcast = entry.broadcast();
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol || broadcast.isNull())
                continue;
            // Two interfaces on the same subnet share one broadcast address, which is sent to only
            // once. The list is empty when no interface qualifies.
            if (!result.contains(broadcast))
                result.append(broadcast);
        }
    }
    return result;
}

QList<QHostAddress> Resolve(const QString& named, const QString& setting)
{
    // The named address comes first, then the environment variable, then the setting; text of only
    // whitespace counts as empty.
    QString chosen = named.trimmed();
    if (chosen.isEmpty())
        chosen = QString::fromLocal8Bit(qgetenv("GRIDSCOPE_DISCOVERY_ADDRESS")).trimmed();
    if (chosen.isEmpty())
        chosen = setting.trimmed();
    if (chosen.isEmpty())
        return InterfaceBroadcasts();
    QHostAddress address;
    if (!address.setAddress(chosen) || address.protocol() != QAbstractSocket::IPv4Protocol)
        throw VConversionError(QStringLiteral("'%1' is not an IPv4 address").arg(chosen));
    return {address};
}

} // namespace VDiscoveryAddresses
