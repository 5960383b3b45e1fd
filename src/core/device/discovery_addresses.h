#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

// Where a search sends its discovery datagram.
namespace VDiscoveryAddresses {

// The broadcast address of every IPv4 entry of every interface that is up, can broadcast and is
// not loopback, without repeats.
QList<QHostAddress> InterfaceBroadcasts();

// The first of: `named` (a command-line option), $GRIDSCOPE_DISCOVERY_ADDRESS, `setting`; each a
// dotted IPv4 address. Empty names fall through to InterfaceBroadcasts(). Throws VConversionError
// for a name that is not an IPv4 address.
QList<QHostAddress> Resolve(const QString& named, const QString& setting);

} // namespace VDiscoveryAddresses
