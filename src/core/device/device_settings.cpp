/*
 * Reads and writes the device-access settings as an INI file through QSettings. Absent login keys
 * fall back to built-in defaults, and the file is kept owner-only when written.
 */
#include "device_settings.h"

#include "config/folders.h"

#include <QFile>
#include <QSettings>

const QString VDeviceSettings::kDefaultUser = QStringLiteral("root");
const QString VDeviceSettings::kDefaultPassword = QStringLiteral("kTwarex");

QString VDeviceSettings::DefaultFile()
{
    return VSystemFolders::Instance().GetDataFolder() + QStringLiteral("device.ini");
}

VDeviceSettings VDeviceSettings::Load()
{
    return LoadFrom(DefaultFile());
}

VDeviceSettings VDeviceSettings::LoadFrom(const QString& file)
{
    const QSettings settings(file, QSettings::IniFormat);
    VDeviceSettings result;
    result.ftpUser = settings.value(QStringLiteral("ftp/user"), kDefaultUser).toString();
    result.ftpPassword = settings.value(QStringLiteral("ftp/password"), kDefaultPassword).toString();
    // Port and address have no built-in default. They are trimmed, and an empty value later means
    // port 21 or the interfaces' broadcast addresses.
    result.ftpPort = settings.value(QStringLiteral("ftp/port")).toString().trimmed();
    result.discoveryAddress = settings.value(QStringLiteral("discovery/address")).toString().trimmed();
    return result;
}

void VDeviceSettings::SaveTo(const QString& file) const
{
    if (!QFile::exists(file)) {
        // Made owner-only before any password goes in.
        QFile empty(file);
        if (empty.open(QIODevice::WriteOnly))
            empty.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    {
        // Scoped so QSettings writes and releases the file before the permissions are set again
        // below.
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(QStringLiteral("ftp/user"), ftpUser);
        settings.setValue(QStringLiteral("ftp/password"), ftpPassword);
        settings.setValue(QStringLiteral("ftp/port"), ftpPort);
        settings.setValue(QStringLiteral("discovery/address"), discoveryAddress);
        settings.sync();
    }
    // Set again after writing, which also narrows a file that already existed with wider
    // permissions.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
