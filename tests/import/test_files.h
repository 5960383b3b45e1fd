/*
 * Gives each test its own temporary folder in which to write input files by name. PrintTo lets
 * gtest print QString values in failure messages as quoted text.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// A folder for the files one test writes.
class VTestFiles : public ::testing::Test {
protected:
    // A failed open records a test failure but does not stop the test, and the path is still
    // returned. The QFile closes when it leaves scope, so the bytes are on disk before the caller
    // reads the path.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Builds a path inside the folder without creating any file.
    QString Path(const QString& name) const { return dir_.filePath(name); }

    // QTemporaryDir deletes the folder and its contents when the fixture is destroyed, so no files
    // outlive a test.
    QTemporaryDir dir_;
};
