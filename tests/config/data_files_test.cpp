/*
 * Checks, in a fresh process, the first use of a data folder set through GRIDSCOPE_DATA_DIR. Files
 * byte-identical to the shipped ones are removed, while edited templates and the user's own files
 * stay. GetDataFile prefers a kept override over the shipped file, and the list of overrides is
 * handed out only once. Read and Write ignore open failures, and Write makes parent folders first.
 */
#include "config/folders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray Read(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

// Its own process (one CTest entry per test), so the first use of the data folder happens here.
TEST(DataFiles, StaleCopiesGoOverridesStayAndAreNamedOnce)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The shipped folder is looked up before GRIDSCOPE_DATA_DIR is set, and must already hold the
    // files copied below.
    const QString shipped = VSystemFolders::Instance().GetShippedDataFolder();
    ASSERT_FALSE(shipped.isEmpty());
    ASSERT_TRUE(QFile::exists(shipped + "about.html"));
    ASSERT_TRUE(QFile::exists(shipped + "tex_templates/table.tex"));

    // What an earlier version seeded: unchanged copies, one edited template, the user's own files.
    const QString data = root.path() + "/data/";
    // Byte-for-byte copies of shipped files, which the first use of the folder must remove.
    Write(data + "about.html", Read(shipped + "about.html"));
    Write(data + "tex_templates/summary.tex", Read(shipped + "tex_templates/summary.tex"));
    // An edited template and a file the user added, both expected to survive.
    Write(data + "tex_templates/table.tex", "mine");
    Write(data + "company.info", "Name=x\r\n");

    qputenv("GRIDSCOPE_DATA_DIR", data.toLocal8Bit());
    VSystemFolders& folders = VSystemFolders::Instance();
    EXPECT_EQ(folders.GetDataFolder(), data);
    EXPECT_FALSE(QFile::exists(data + "about.html"));
    EXPECT_FALSE(QFile::exists(data + "tex_templates/summary.tex"));
    EXPECT_EQ(Read(data + "tex_templates/table.tex"), QByteArray("mine"));
    EXPECT_TRUE(QFile::exists(data + "company.info"));

    EXPECT_EQ(folders.GetDataFile("about.html"), shipped + "about.html");
    EXPECT_EQ(folders.GetDataFile("tex_templates/table.tex"), data + "tex_templates/table.tex");
    EXPECT_EQ(folders.GetDataFile("tex_templates/summary.tex"), shipped + "tex_templates/summary.tex");
    // Only the edited template counts as an override, since company.info has no shipped
    // counterpart. The second call returns an empty list.
    EXPECT_EQ(folders.TakeOverrideNotice(), QStringList{"tex_templates/table.tex"});
    EXPECT_TRUE(folders.TakeOverrideNotice().isEmpty());
    qunsetenv("GRIDSCOPE_DATA_DIR");
}

} // namespace
