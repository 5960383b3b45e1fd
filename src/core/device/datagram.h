#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// The analyzer's UDP command service: 12-byte datagrams of three little-endian 32-bit words
// (command, payload length 4, value) sent to port 3527.
namespace VDatagram {

constexpr quint16 kCommandPort = 3527;
constexpr int kDatagramSize = 12;

enum class Command : std::uint32_t { Key = 1, ScreenRequest = 2, Discovery = 3 };

QByteArray Build(Command command, std::uint32_t value);
QByteArray Discovery();     // value 100
QByteArray ScreenRequest(); // value 0
// Throws VConversionError for a code outside 0 to 255.
QByteArray KeyPress(int code);

// The analyzer's name from a discovery reply: byte 4 is the name length n and the name starts at
// byte 8. The name ends at its first NUL and is at most n + 1 bytes (whether n counts a
// terminating byte is not known). Bytes above 127 read as U+00FF. nullopt when the datagram is
// shorter than 8 + n bytes.
std::optional<QString> ParseDiscoveryReply(const QByteArray& datagram);

} // namespace VDatagram

struct VDiscoveredDevice {
    QString name;
    QHostAddress address;
    quint16 port = 0; // the UDP port the reply came from
};

// Replies collected during one search: one entry per sender address (an analyzer heard on several
// interfaces answers each), in order of arrival, and never more than a fixed number of entries
// whatever arrives.
class VDiscoveryList {
public:
    static constexpr int kMaxDevices = 256;

    // True when the reply made a new entry.
    bool Add(const VDiscoveredDevice& device);
    void Clear() { devices_.clear(); }
    const QList<VDiscoveredDevice>& Devices() const { return devices_; }

private:
    QList<VDiscoveredDevice> devices_;
};
