/*
 * Tests VSystemFolders and VUniqueFileName, with GRIDSCOPE_TEMP_DIR pointed at a fresh temporary
 * folder for each test and cleared afterwards. The temp folder must exist and end in a slash, with
 * the report folder below it. Unique names count upward by one across calls and make the report
 * folder again after it has been deleted.
 */
#include "config/folders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Folders : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        qputenv("GRIDSCOPE_TEMP_DIR", (root_.path() + "/tmp").toLocal8Bit());
    }
    void TearDown() override { qunsetenv("GRIDSCOPE_TEMP_DIR"); }
    QTemporaryDir root_;
};

TEST_F(Folders, TempFolderIsCreatedAndEndsWithSlash)
{
    const QString folder = VSystemFolders::Instance().GetTempFolder();
    EXPECT_EQ(folder, root_.path() + "/tmp/");
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_EQ(VSystemFolders::Instance().GetReportFolder(), folder + "report/");
}

TEST_F(Folders, DefaultFoldersEndInTheVendorPath)
{
    // Without the variable, the default temp path ends in the vendor and product folders.
    qunsetenv("GRIDSCOPE_TEMP_DIR");
    EXPECT_TRUE(VSystemFolders::Instance().GetTempFolder().endsWith("/Voltara/GridScope30/"));
}

TEST_F(Folders, UniqueNamesGrowAndSurviveDeletingTheReportFolder)
{
    VUniqueFileName& names = VUniqueFileName::Instance();
    const QString first = names.MakeName(".tex");
    const QString second = names.MakeName(".csv");
    ASSERT_TRUE(first.startsWith(root_.path() + "/tmp/report/file_"));
    // The number between file_ and the first dot. Consecutive calls must differ by one, even with
    // different extensions.
    const int n1 = first.section("file_", 1).section('.', 0, 0).toInt();
    const int n2 = second.section("file_", 1).section('.', 0, 0).toInt();
    EXPECT_EQ(n2, n1 + 1);
    EXPECT_TRUE(second.endsWith(".csv"));

    // After the report folder is deleted, the next name must bring the folder back, so a writer
    // can open the file at once.
    ASSERT_TRUE(QDir(root_.path() + "/tmp/report").removeRecursively());
    const QString third = names.MakeName(".tex");
    EXPECT_TRUE(QDir(root_.path() + "/tmp/report").exists());
    QFile file(third);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << "the folder is there again for the writer";
}

TEST_F(Folders, PdfLatexFallsBackToPath)
{
    // Passes whether pdflatex is configured or found on the PATH, as long as the path ends in
    // pdflatex.
    const QString path = VSystemFolders::Instance().GetPdfLatexPath();
    EXPECT_TRUE(path.endsWith("pdflatex"));
}

} // namespace
