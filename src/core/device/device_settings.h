#pragma once

#include <QString>

// Device-access settings, kept in "device.ini" in the data folder:
//   [ftp] user, password   the analyzer's login (default: the analyzer's own)
//   [ftp] port             the analyzers' FTP port (default: empty, which is 21)
//   [discovery] address    where the search sends its datagram (default: every interface's broadcast)
// The file is written readable by its owner only, since it may hold a password.
struct VDeviceSettings {
    static const QString kDefaultUser;
    static const QString kDefaultPassword;

    QString ftpUser;
    QString ftpPassword;
    QString ftpPort;
    QString discoveryAddress;

    static VDeviceSettings Load();
    static VDeviceSettings LoadFrom(const QString& file);
    void SaveTo(const QString& file) const;
    static QString DefaultFile();
};
