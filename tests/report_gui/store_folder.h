/*
 * Points the GRIDSCOPE_DATA_DIR variable at a "user data" folder inside a new temporary folder for
 * the object's lifetime, and puts the earlier value back on destruction. Path is that folder with
 * a trailing slash, and Write and Read take names relative to it; Scratch gives paths beside it in
 * the same temporary folder, for files that must not be in the data folder. The static helpers
 * read and write whole files without reporting errors.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

// A fresh user data folder for one test (the stores live there), put back afterwards.
class VScopedDataFolder {
public:
    // The old value is saved before the variable is overwritten; root_ is already constructed,
    // since members are initialized in declaration order.
    VScopedDataFolder() : previous_(qgetenv("GRIDSCOPE_DATA_DIR"))
    {
        QDir().mkpath(Path());
        // encodeName converts the path to the local 8-bit file name encoding expected in the
        // environment.
        qputenv("GRIDSCOPE_DATA_DIR", QFile::encodeName(Path()));
    }
    ~VScopedDataFolder() { qputenv("GRIDSCOPE_DATA_DIR", previous_); }
    VScopedDataFolder(const VScopedDataFolder&) = delete;
    VScopedDataFolder& operator=(const VScopedDataFolder&) = delete;

    // Ends with "/".
    QString Path() const { return root_.filePath(QStringLiteral("user data")) + QLatin1Char('/'); }
    // Outside "user data", so scratch files never look like stored data.
    QString Scratch(const QString& relative) const { return root_.filePath(relative); }

    void Write(const QString& name, const QByteArray& bytes) const { WriteBytes(Path() + name, bytes); }
    QByteArray Read(const QString& name) const { return ReadBytes(Path() + name); }

    static void WriteBytes(const QString& path, const QByteArray& bytes)
    {
        // Missing folders on the way are created first, so a path into a new subfolder can be
        // written.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // A file that cannot be opened is silently left unwritten; callers find out only when they
        // read it back.
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    static QByteArray ReadBytes(const QString& path)
    {
        QFile file(path);
        // Unlike ReadBytes in file_bytes, an unreadable file gives an empty array here.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    // QTemporaryDir removes the folder and everything in it when the object is destroyed.
    QTemporaryDir root_;
    QByteArray previous_;
};
