#include "config/folders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Its own process (one test binary per area, one CTest entry per test), so the first-use
// seeding runs here for the first time.
TEST(DataFolder, SeedsMissingFilesAndKeepsTheUsersOwn)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString data = root.path() + "/data/";
    QDir().mkpath(data);
    QFile own(data + "about.html");
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("mine");
    own.close();

    qputenv("GRIDSCOPE_DATA_DIR", data.toLocal8Bit());
    const QString folder = VSystemFolders::Instance().GetDataFolder();
    qunsetenv("GRIDSCOPE_DATA_DIR");
    EXPECT_EQ(folder, data);

    const QString shipped = VSystemFolders::Instance().GetShippedDataFolder();
    ASSERT_FALSE(shipped.isEmpty());
    QFile check(data + "about.html");
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("mine"));
    const QStringList shippedFiles = QDir(shipped).entryList(QDir::Files);
    for (const QString& name : shippedFiles)
        EXPECT_TRUE(QFile::exists(data + name)) << name.toStdString();
}
