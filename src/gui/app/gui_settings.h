#pragma once

#include <QSettings>
#include <QStringList>

// What the desktop program remembers between runs, in the user's configuration folder
// (XDG_CONFIG_HOME on Linux), under the same name whatever the application object is called.
class VGuiSettings : public QSettings {
public:
    VGuiSettings() : QSettings(QStringLiteral("Voltara"), QStringLiteral("GridScope")) {}
};

// `list` with `path` moved (or added) to the front, one entry per file, at most `limit` long.
QStringList PushRecentFile(QStringList list, const QString& path, int limit);
