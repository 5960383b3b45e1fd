/*
 * Encodes the analyzer's command datagrams, reads the name out of a discovery reply, and keeps the
 * per-search list of replying devices that the device interface fills.
 */
#include "datagram.h"

#include "model/errors.h"

#include <QtEndian>

namespace VDatagram {
namespace {

constexpr int kNameLengthOffset = 4;
constexpr int kNameOffset = 8;
constexpr std::uint32_t kPayloadLength = 4;
constexpr std::uint32_t kDiscoveryValue = 100;

} // namespace

QByteArray Build(Command command, std::uint32_t value)
{
    // Twelve zero bytes, then three words: Discovery gives 03 00 00 00, 04 00 00 00, 64 00 00 00.
    QByteArray datagram(kDatagramSize, '\0');
    char* data = datagram.data();
    qToLittleEndian<std::uint32_t>(std::uint32_t(command), data);
    qToLittleEndian<std::uint32_t>(kPayloadLength, data + 4);
    qToLittleEndian<std::uint32_t>(value, data + 8);
    return datagram;
}

QByteArray Discovery()
{
    return Build(Command::Discovery, kDiscoveryValue);
}

QByteArray ScreenRequest()
{
    return Build(Command::ScreenRequest, 0);
}

QByteArray KeyPress(int code)
{
    if (code < 0 || code > 255)
        throw VConversionError(QStringLiteral("key code %1 is outside 0 to 255").arg(code));
    return Build(Command::Key, std::uint32_t(code));
}

std::optional<QString> ParseDiscoveryReply(const QByteArray& datagram)
{
    if (datagram.size() <= kNameLengthOffset)
        return std::nullopt;
    const int length = quint8(datagram.at(kNameLengthOffset));
    if (datagram.size() < kNameOffset + length)
        return std::nullopt;
    // Reads up to n + 1 bytes but never past the datagram. With n = 5 in a 20-byte datagram it
    // reads bytes 8 to 13, and with n = 5 in exactly 13 bytes it reads bytes 8 to 12.
    const int end = std::min<int>(int(datagram.size()), kNameOffset + length + 1);
    QString name;
    for (int i = kNameOffset; i < end; ++i) {
        const quint8 byte = quint8(datagram.at(i));
        if (byte == 0)
            break;
        name += byte < 128 ? QChar(byte) : QChar(0x00FF);
    }
    return name;
}

} // namespace VDatagram

bool VDiscoveryList::Add(const VDiscoveredDevice& device)
{
    // TolerantConversion lets an IPv4-mapped IPv6 sender match the same plain IPv4 address.
    // Duplicates are checked before the cap, so a repeat returns false whether or not the list is
    // full.
    for (const VDiscoveredDevice& known : devices_)
        if (known.address.isEqual(device.address, QHostAddress::TolerantConversion))
            return false;
    if (devices_.size() >= kMaxDevices)
        return false;
    devices_.append(device);
    return true;
}
