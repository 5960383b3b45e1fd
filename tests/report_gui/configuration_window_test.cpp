/*
 * Drives TConfigurationWindow through its click handlers without a user. VScopedDataFolder holds
 * the users.info and company.info stores. Open installs a reporter that collects messages instead
 * of needing a dialog, then shows the window. Rows, Select and AddUser wrap repeated steps. Row
 * edits only change the list; the stores are written by buttonSaveAllClick and left alone by
 * buttonCancelClick. The tests cover tracking the edited row across deletes, splitting at the
 * first colon, refusing bad names, choosing, copying and rejecting logos, and the hidden standards
 * tab.
 */
#include "config/configuration_window.h"
#include "store_folder.h"

#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

QStringList Rows(const TConfigurationWindow& window)
{
    QStringList rows;
    // Reads the displayed rows, each in "name:title" form as stored.
    for (int i = 0; i < window.ListBoxUsers()->count(); ++i)
        rows << window.ListBoxUsers()->item(i)->text();
    return rows;
}

void Select(TConfigurationWindow& window, int row)
{
    window.ListBoxUsers()->setCurrentRow(row);
    // Setting the current row does not run the click handler, so it is called explicitly to load
    // the row into the edit boxes, as the colon test relies on.
    window.listBoxUsersClick();
}

void AddUser(TConfigurationWindow& window, const QString& name, const QString& title)
{
    // Adding opens an edit and saving commits it to the list only. Nothing reaches users.info
    // until save-all.
    window.buttonAddUserClick();
    window.EditUserFullName()->setText(name);
    window.EditUserTitle()->setText(title);
    window.buttonSaveClick();
}

QString WriteLogo(const QString& path, const QColor& colour, QSize size = {60, 30})
{
    QImage logo(size, QImage::Format_RGB32);
    logo.fill(colour);
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(logo.save(path));
    return path;
}

class ConfigurationWindowTest : public ::testing::Test {
protected:
    VScopedDataFolder data;
    QStringList messages;

    std::unique_ptr<TConfigurationWindow> Open()
    {
        auto window = std::make_unique<TConfigurationWindow>();
        // The reporter lambda captures the fixture, so each window must be destroyed before the
        // fixture; each test holds it in a local pointer.
        window->SetMessageReporter([this](const QString& message) { messages << message; });
        window->show();
        return window;
    }
};

TEST_F(ConfigurationWindowTest, EditThenDiscardThenAddAppendsAndKeepsTheEditedRow)
{
    // Lines end in CRLF and the title holds a UTF-8 accented letter, which must come back both
    // displayed and saved byte for byte.
    data.Write("users.info", "Ana Lima:Engenheira\r\nBruno:T\xC3\xA9" "cnico\r\n");
    auto window = Open();
    ASSERT_EQ(Rows(*window), QStringList({"Ana Lima:Engenheira", "Bruno:T\u00E9cnico"}));
    EXPECT_FALSE(window->IsSaveBarVisible());
    EXPECT_FALSE(window->EditUserFullName()->isEnabled());

    Select(*window, 0);
    window->buttonEditUserClick();
    EXPECT_EQ(window->EditingIndex(), 0);
    EXPECT_TRUE(window->IsSaveBarVisible());
    EXPECT_TRUE(window->EditUserFullName()->isEnabled());
    window->EditUserFullName()->setText("Changed");
    // Discarding drops the typed "Changed", clears the boxes, hides the save bar and resets the
    // edited row to -1, so the following add appends instead of replacing row 0.
    window->buttonDiscardClick();
    EXPECT_EQ(window->EditingIndex(), -1);
    EXPECT_FALSE(window->IsSaveBarVisible());
    EXPECT_TRUE(window->EditUserFullName()->text().isEmpty());

    AddUser(*window, "Carla Dias", "Supervisora");
    EXPECT_EQ(Rows(*window), QStringList({"Ana Lima:Engenheira", "Bruno:T\u00E9cnico", "Carla Dias:Supervisora"}));
    window->buttonSaveAllClick();
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(data.Read("users.info"),
              QByteArray("Ana Lima:Engenheira\r\nBruno:T\xC3\xA9" "cnico\r\nCarla Dias:Supervisora\r\n"));
}

TEST_F(ConfigurationWindowTest, EditReplacesTheRowAndDeleteKeepsTheEditingRowRight)
{
    data.Write("users.info", "A:1\r\nB:2\r\nC:3\r\n");
    auto window = Open();
    // Row 2 ("C") is being edited. After row 0 is deleted it sits at index 1, which the next
    // expectation checks.
    Select(*window, 2);
    window->buttonEditUserClick();
    // Deleting a row above the one being edited moves it up by one.
    Select(*window, 0);
    window->buttonDeleteUserClick();
    EXPECT_EQ(window->EditingIndex(), 1);
    window->EditUserFullName()->setText("C2");
    window->EditUserTitle()->setText("3");
    // Saving replaces the row at the tracked index 1, so "C" becomes "C2:3" and "B:2" is
    // untouched.
    window->buttonSaveClick();
    EXPECT_EQ(Rows(*window), QStringList({"B:2", "C2:3"}));

    // Deleting the row being edited ends the edit instead of replacing another row.
    Select(*window, 1);
    window->buttonEditUserClick();
    // The deleted row is the one being edited, so no other row may later be overwritten by a save.
    window->buttonDeleteUserClick();
    EXPECT_EQ(window->EditingIndex(), -1);
    EXPECT_FALSE(window->IsSaveBarVisible());
    EXPECT_EQ(Rows(*window), QStringList({"B:2"}));
}

TEST_F(ConfigurationWindowTest, CancelAfterAddingLeavesTheStoreAndTheNextShowUnchanged)
{
    const QByteArray stored = "Ana:Engenheira\r\n";
    data.Write("users.info", stored);
    auto window = Open();
    AddUser(*window, "Novo", "Estagi\u00E1rio");
    AddUser(*window, "Outro", "X");
    window->EditCompanyName()->setText("Not saved");
    // Cancel rejects the dialog. Neither the two added users nor the company name are written:
    // users.info keeps its bytes and company.info is never created.
    window->buttonCancelClick();
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_EQ(data.Read("users.info"), stored);
    EXPECT_FALSE(QFileInfo::exists(data.Path() + "company.info"));

    // Showing again reloads from the stores, so the rows added before cancelling are gone.
    window->show();
    EXPECT_EQ(Rows(*window), QStringList({"Ana:Engenheira"}));
    EXPECT_TRUE(window->EditCompanyName()->text().isEmpty());
}

TEST_F(ConfigurationWindowTest, OnlyTheFirstColonSeparatesNameAndTitle)
{
    // The first line has several colons; only the first one separates name from title. The second
    // line has no colon, so its title is empty.
    data.Write("users.info", "Dora:Chefe: Lab: 2\r\nSozinho\r\n");
    auto window = Open();
    struct Case {
        int row;
        QString name;
        QString title;
    };
    for (const Case& c : {Case{0, "Dora", "Chefe: Lab: 2"}, Case{1, "Sozinho", ""}}) {
        Select(*window, c.row);
        EXPECT_EQ(window->EditUserFullName()->text(), c.name);
        EXPECT_EQ(window->EditUserTitle()->text(), c.title);
    }
    // Editing the name keeps the whole title; the line without ":" gets one.
    Select(*window, 0);
    window->buttonEditUserClick();
    window->EditUserFullName()->setText("Dora M");
    window->buttonSaveClick();
    Select(*window, 1);
    window->buttonEditUserClick();
    // Saving the unchanged colon-less row rewrites it with a trailing colon, as the expected file
    // shows.
    window->buttonSaveClick();
    window->buttonSaveAllClick();
    EXPECT_EQ(data.Read("users.info"), QByteArray("Dora M:Chefe: Lab: 2\r\nSozinho:\r\n"));
}

TEST_F(ConfigurationWindowTest, AFullNameThatIsEmptyOrHoldsAColonIsRefusedWithAHint)
{
    auto window = Open();
    // Empty, whitespace-only and colon-holding names are all refused. A colon would move the
    // first-colon split when the file is read back.
    for (const QString& name : {QString(), QStringLiteral("   "), QStringLiteral("A:B")}) {
        SCOPED_TRACE(name.toStdString());
        messages.clear();
        window->buttonAddUserClick();
        window->EditUserFullName()->setText(name);
        window->EditUserTitle()->setText("T");
        window->buttonSaveClick();
        // Exactly one message is reported per refused save, and it mentions the full name.
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.first().contains("full name")) << messages.first().toStdString();
        // The edit stays open so the user can mend it.
        EXPECT_TRUE(window->IsSaveBarVisible());
        EXPECT_EQ(window->ListBoxUsers()->count(), 0);
        // The refused edit is still open, so it is discarded before the next name is tried.
        window->buttonDiscardClick();
    }
}

TEST_F(ConfigurationWindowTest, SaveWithoutChoosingALogoKeepsTheStoredLogo)
{
    const QString logo = WriteLogo(data.Path() + "logo.png", Qt::red);
    const QByteArray company = "Name=Medidas\r\nLogoPath=" + logo.toUtf8() + "\r\n";
    data.Write("company.info", company);
    auto window = Open();
    EXPECT_EQ(window->EditCompanyName()->text(), "Medidas");
    EXPECT_EQ(window->PreviewImage().size(), QSize(60, 30));
    window->buttonSaveAllClick();
    // With no new logo chosen, company.info is rewritten with identical bytes and the stored logo
    // file stays in place.
    EXPECT_EQ(data.Read("company.info"), company);
    EXPECT_TRUE(QFileInfo(logo).isFile());
}

TEST_F(ConfigurationWindowTest, NoLogoAtAllSavesAnEmptyLogoPath)
{
    auto window = Open();
    EXPECT_TRUE(window->PreviewImage().isNull());
    window->EditCompanyName()->setText("Sem Logo");
    window->buttonSaveAllClick();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // With no logo at all, saving raises no message and writes an empty LogoPath line.
    EXPECT_EQ(data.Read("company.info"), QByteArray("Name=Sem Logo\r\nLogoPath=\r\n"));
}

TEST_F(ConfigurationWindowTest, ABrowsedLogoIsCopiedIntoTheDataFolderOnSave)
{
    // The chosen file lies outside the data folder, and its folder and file names contain spaces
    // and accented letters.
    const QString chosen = WriteLogo(data.Scratch("Pasta com espa\u00E7os e acentua\u00E7\u00E3o/log\u00F3 1.png"), Qt::blue, {90, 30});
    auto window = Open();
    // The chooser replaces the file dialog with a function returning a fixed path.
    window->SetLogoChooser([&](QWidget*) { return chosen; });
    window->buttonLogoBrowseClick();
    EXPECT_EQ(window->ChosenLogo(), chosen);
    EXPECT_EQ(window->PreviewImage().size(), QSize(90, 30));
    window->buttonSaveAllClick();
    const QString copy = data.Path() + "log\u00F3 1.png";
    // Saving copies the logo into the data folder under its own file name, and company.info points
    // to the copy, not the chosen path.
    EXPECT_EQ(data.Read("company.info"), "Name=\r\nLogoPath=" + copy.toUtf8() + "\r\n");
    EXPECT_EQ(QImage(copy).size(), QSize(90, 30));
}

TEST_F(ConfigurationWindowTest, AnUnreadableLogoIsRefusedAndThePreviousOneStays)
{
    const QString good = WriteLogo(data.Scratch("good.png"), Qt::green);
    const QString bad = data.Scratch("not a picture.png");
    VScopedDataFolder::WriteBytes(bad, "this is text");
    auto window = Open();
    QString next = good;
    window->SetLogoChooser([&](QWidget*) { return next; });
    window->buttonLogoBrowseClick();
    next = bad;
    // The second file holds text, so it is refused with a message naming it, and the earlier
    // choice and its preview remain.
    window->buttonLogoBrowseClick();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains("not a picture.png"));
    EXPECT_EQ(window->ChosenLogo(), good);
    EXPECT_EQ(window->PreviewImage().size(), QSize(60, 30));

    // A logo that turns bad between Browse and Save: a message, and neither store is written.
    data.Write("users.info", "Ana:E\r\n");
    window->show();
    window->buttonAddUserClick();
    window->EditUserFullName()->setText("Novo");
    window->buttonSaveClick();
    window->SetLogoChooser([&](QWidget*) { return good; });
    window->buttonLogoBrowseClick();
    // The chosen file is overwritten with text after it was browsed, so it can no longer be read
    // at save time.
    VScopedDataFolder::WriteBytes(good, "broken now");
    messages.clear();
    // A logo failure during save-all reports one message, leaves the window open, and writes
    // neither store, so the added user "Novo" is not saved either.
    window->buttonSaveAllClick();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(QFileInfo::exists(data.Path() + "company.info"));
    EXPECT_EQ(data.Read("users.info"), QByteArray("Ana:E\r\n"));
}

TEST_F(ConfigurationWindowTest, ALogoPickedInACancelledShowingIsNotSavedLater)
{
    const QString chosen = WriteLogo(data.Scratch("picked.png"), Qt::blue);
    auto window = Open();
    window->SetLogoChooser([&](QWidget*) { return chosen; });
    window->buttonLogoBrowseClick();
    // Cancelling drops the pending logo, so the next showing has no preview and save-all writes an
    // empty LogoPath.
    window->buttonCancelClick();
    window->show();
    EXPECT_TRUE(window->PreviewImage().isNull());
    window->buttonSaveAllClick();
    EXPECT_EQ(data.Read("company.info"), QByteArray("Name=\r\nLogoPath=\r\n"));
}

TEST_F(ConfigurationWindowTest, TheStandardsPageIsHidden)
{
    auto window = Open();
    // The tab widget is looked up by its object name "PageControl".
    auto* pages = window->findChild<QTabWidget*>("PageControl");
    ASSERT_NE(pages, nullptr);
    // Three tabs exist even though one of them is hidden.
    EXPECT_EQ(pages->count(), 3);
    EXPECT_TRUE(pages->isTabVisible(TConfigurationWindow::CompanyPage));
    EXPECT_TRUE(pages->isTabVisible(TConfigurationWindow::UsersPage));
    EXPECT_FALSE(pages->isTabVisible(TConfigurationWindow::StandardsPage));
    // ShowPage refuses the hidden standards tab. For a visible tab it switches to it and returns
    // true.
    EXPECT_FALSE(window->ShowPage(QStringLiteral("Standards")));
    EXPECT_TRUE(window->ShowPage(QStringLiteral("Users Management")));
    EXPECT_EQ(window->CurrentPage(), TConfigurationWindow::UsersPage);
}

} // namespace
