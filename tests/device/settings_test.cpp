// The device settings: the analyzer's login by default, kept readable by the owner only.
#include "device/device_settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The folder is new and empty, so the first LoadFrom reads a file that does not exist and must
// return the built-in defaults: a login user and password, with empty port and discovery address.
TEST(DeviceSettings, DefaultsRoundTripAndOwnerOnlyFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("device.ini"));
    const VDeviceSettings defaults = VDeviceSettings::LoadFrom(file);
    EXPECT_EQ(defaults.ftpUser, QStringLiteral("root"));
    EXPECT_EQ(defaults.ftpPassword, QStringLiteral("kTwarex"));
    EXPECT_EQ(defaults.ftpPort, QString());
    EXPECT_EQ(defaults.discoveryAddress, QString());

    VDeviceSettings changed;
    changed.ftpUser = QStringLiteral("operator");
    // The password holds '=', ';' and '#' to show that these characters come back unchanged after
    // a save and load.
    changed.ftpPassword = QStringLiteral("s3cr=t;#x");
    changed.ftpPort = QStringLiteral("2121");
    changed.discoveryAddress = QStringLiteral("127.255.255.255");
    changed.SaveTo(file);
    const VDeviceSettings read = VDeviceSettings::LoadFrom(file);
    EXPECT_EQ(read.ftpUser, changed.ftpUser);
    EXPECT_EQ(read.ftpPassword, changed.ftpPassword);
    EXPECT_EQ(read.ftpPort, changed.ftpPort);
    EXPECT_EQ(read.discoveryAddress, changed.discoveryAddress);
    // Only the group and other bits are masked, so the check passes when none of those four read
    // or write bits is set, whatever the owner's bits are.
    EXPECT_EQ(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                          QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

} // namespace
