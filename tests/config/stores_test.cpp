/*
 * Tests the text store and the company and operator records built on it. VStoreText reads lines in
 * several encodings and line endings, writes UTF-8 with CRLF, and throws VError for paths it
 * cannot open. VCompanyInformation writes name and logo as key=value lines into its data folder
 * and copies the chosen logo there on Save. VUsersInformation keeps name:title entries and splits
 * them on demand.
 */
#include "config/company_information.h"
#include "config/store_text.h"
#include "model/errors.h"

#include <QDir>
#include <QFile>
#include <QImage>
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
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

TEST(StoreText, ReadsEveryEncodingAndWritesUtf8CrLf)
{
    // The single line every encoding case must decode to, without its line ending.
    const QString expected = QStringLiteral("Jo\u00E3o:T\u00E9cnico \u20AC");
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The same line in each encoding its label names, with a byte order mark only where the label
    // says so. UTF-8 without BOM and Windows-1252 carry no marker at all.
    const Case cases[] = {
        {"UTF-8 with BOM", QByteArray("\xEF\xBB\xBFJo\xC3\xA3o:T\xC3\xA9" "cnico \xE2\x82\xAC\r\n")},
        {"UTF-8 without BOM", QByteArray("Jo\xC3\xA3o:T\xC3\xA9" "cnico \xE2\x82\xAC\r\n")},
        {"Windows-1252", QByteArray("Jo\xE3o:T\xE9" "cnico \x80\r\n")},
        {"UTF-16LE", QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(QString(expected + "\r\n").utf16()),
                                                          (expected.size() + 2) * 2)},
        {"UTF-16BE", [&] {
             QByteArray bytes("\xFE\xFF");
             // Builds big-endian UTF-16 by hand, high byte first, ending in LF only.
             for (QChar c : expected + "\n")
                 bytes += char(c.unicode() >> 8), bytes += char(c.unicode() & 0xFF);
             return bytes;
         }()},
        {"LF lines", QByteArray("Jo\xC3\xA3o:T\xC3\xA9" "cnico \xE2\x82\xAC\n")},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("users.info");
    // Each case overwrites the same file and must yield exactly one line, so the line ending never
    // shows up in the result.
    for (const Case& c : cases) {
        Write(path, c.bytes);
        EXPECT_EQ(VStoreText::ReadLines(path), QStringList{expected}) << c.what;
    }
    // The written bytes are UTF-8 without BOM, with CRLF after every line including the last.
    VStoreText::WriteLines(path, {expected, "b:c"});
    EXPECT_EQ(Read(path), QByteArray("Jo\xC3\xA3o:T\xC3\xA9" "cnico \xE2\x82\xAC\r\nb:c\r\n"));
    // A missing file, or a write into a missing folder, throws VError rather than giving an empty
    // result.
    EXPECT_THROW(VStoreText::ReadLines(dir.filePath("absent")), VError);
    EXPECT_THROW(VStoreText::WriteLines(dir.filePath("no/such/folder/x"), {}), VError);
}

TEST(CompanyStore, LogoCopiedIntoTheDataFolder)
{
    QTemporaryDir dir;
    const QString data = dir.filePath("data/");
    // A folder name with a space and '#' and a file name with an apostrophe, to test paths that
    // are awkward for LaTeX.
    const QString elsewhere = dir.filePath("pictures #1/o'logo.png");
    QDir().mkpath(QFileInfo(elsewhere).absolutePath());
    QImage logo(8, 4, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    ASSERT_TRUE(logo.save(elsewhere));

    VCompanyInformation company(data);
    company.SetName("Voltagem & Cia");
    company.SetLogo(dir.filePath("missing.png")); // no file: nothing changes
    EXPECT_TRUE(company.GetLogoPath(false).isEmpty());
    company.SetLogo(elsewhere);
    EXPECT_EQ(company.GetLogo().size(), QSize(8, 4));
    // Before Save, the LaTeX path still points at the original folder, with the apostrophe dropped
    // from the file name.
    EXPECT_EQ(company.GetLatexLogoPath(), dir.filePath("pictures #1/ologo.png"));
    // Save writes company.info into the data folder, not into the folder the given path names, and
    // copies the logo there.
    ASSERT_TRUE(company.Save(dir.filePath("ignored/company.info")));
    EXPECT_EQ(company.GetLogoPath(false), data + "o'logo.png");
    EXPECT_EQ(Read(data + "o'logo.png"), Read(elsewhere));
    EXPECT_EQ(Read(data + "company.info"), QByteArray("Name=Voltagem & Cia\r\nLogoPath=") + (data + "o'logo.png").toUtf8() + "\r\n");
    // Saving again copies the logo onto itself, which must still succeed.
    ASSERT_TRUE(company.Save("company.info")); // the copy onto itself

    // Lines in the other order read the same; a missing file changes nothing.
    Write(data + "company.info", "LogoPath=/x/y.png\r\nOther=1\r\nName=A=B\r\n");
    VCompanyInformation loaded(data);
    EXPECT_FALSE(loaded.Load("absent.info"));
    ASSERT_TRUE(loaded.Load("company.info"));
    EXPECT_EQ(loaded.GetName(), "A=B");
    EXPECT_EQ(loaded.GetLogoPath(false), "/x/y.png");
    // A logo path with no file behind it gives a null image, not an error.
    EXPECT_TRUE(loaded.GetLogo().isNull());

    VCompanyInformation noLogo(data);
    noLogo.SetName("N");
    noLogo.Save("plain.info");
    // Without a logo, the LogoPath key is still written, with an empty value.
    EXPECT_EQ(Read(data + "plain.info"), QByteArray("Name=N\r\nLogoPath=\r\n"));

    Write(dir.filePath("text.png"), "not a picture");
    // A file that is not a picture is rejected with VError.
    EXPECT_THROW(noLogo.SetLogo(dir.filePath("text.png")), VError);
}

TEST(OperatorStore, NamesAndTitles)
{
    QTemporaryDir dir;
    const QString data = dir.filePath("nested/data");
    // The nested data folder does not exist yet, so Save must create it.
    VUsersInformation users(data);
    EXPECT_FALSE(users.Load("users.info"));
    users.SetUsers({"Joe:Technician", "NoTitle", "Ana Lima:Eng: chefe"});
    ASSERT_TRUE(users.Save("users.info"));
    VUsersInformation loaded(data);
    ASSERT_TRUE(loaded.Load("users.info"));
    EXPECT_EQ(loaded.GetUsers(false), (QStringList{"Joe:Technician", "NoTitle", "Ana Lima:Eng: chefe"}));
    EXPECT_EQ(loaded.GetUsers(true), (QStringList{"Joe", "", "Ana Lima"}));
    // The title is everything after the first colon, so a title may itself contain a colon.
    EXPECT_EQ(loaded.TitleOf("Ana Lima"), "Eng: chefe");
}

} // namespace
