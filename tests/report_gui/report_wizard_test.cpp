/*
 * Drives the report wizard and the main window through whole report builds without real dialogs:
 * the fixture's callbacks collect error messages, opened PDF paths and the file names offered for
 * saving, and answer the save dialog from a queue. Small shell scripts replace pdflatex so that a
 * build can write a PDF, hang or fail on demand. Generate clicks the button and waits for
 * BuildFinished, whose argument is the saved path, or empty when nothing was saved. Every test
 * runs against a fresh data folder. The tests also check that no build_* folder is left in the
 * report folder.
 */
#include "app/main_window.h"
#include "app/power_quality_form.h"
#include "config/configuration_window.h"
#include "config/folders.h"
#include "model/datetime.h"
#include "report/report_fixtures.h"
#include "report/report_wizard.h"
#include "store_folder.h"
#include "support/samples.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Stand-ins for pdflatex: one that writes a small file where the PDF goes, one that never ends,
// one that fails.
QString FakePdfLatex(const QString& folder, const QByteArray& body)
{
    // The name ends in the body's hash, so each script body gets its own file and a second call
    // with the same body in the same folder rewrites the same path.
    const QString path = QDir(folder).filePath("fake-pdflatex-" + QString::number(qHash(body)));
    // WriteBytes creates the missing folder and the shebang line is prepended, so the body only
    // holds shell commands.
    VScopedDataFolder::WriteBytes(path, "#!/bin/sh\n" + body);
    // setPermissions replaces all permission bits: the owner may read, write and execute, so
    // QProcess can start the script directly.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}
// The loop leaves the last argument in `last`, and `${last%.tex}` strips the extension, so a call
// ending in "x/report.tex" writes "x/report.pdf". In printf, `%%` prints one `%`, so the file
// holds exactly "%PDF-1.4 fake", which the saving test compares byte for byte.
const QByteArray kWritesPdf = "for a; do last=$a; done\nprintf '%%PDF-1.4 fake' > \"${last%.tex}.pdf\"\n";
// exec replaces the shell with sleep, so the started process is the sleep itself and stopping it
// ends the build at once.
const QByteArray kNeverEnds = "exec sleep 60\n";
// Writes a TeX-style error line into the .log beside the .tex and exits with 1; the failing-build
// test expects that line to show up in the reported message.
const QByteArray kFails = "for a; do last=$a; done\necho '! Undefined control sequence.' > \"${last%.tex}.log\"\nexit 1\n";

QStringList BuildFolders()
{
    // An empty list is how the tests show that a build cleaned up after itself.
    return QDir(VSystemFolders::Instance().GetReportFolder()).entryList({"build_*"}, QDir::Dirs);
}

QString RunTool(const QString& program, const QStringList& arguments)
{
    // Runs the tool synchronously and returns only its standard output as UTF-8.
    QProcess process;
    process.start(program, arguments);
    // A tool that is not done within 60 s records a non-fatal failure naming it, and whatever
    // output was read is still returned.
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

class ReportWizardTest : public ::testing::Test {
protected:
    // Constructed before any test body runs, so the data-folder environment variable already
    // points at the fresh folder when a wizard or window is created.
    VScopedDataFolder data;
    // Filled by the error reporter installed in Attach; a test that expects no errors joins them
    // into the failure message.
    QStringList errors;
    QStringList opened;
    // Every name the save dialog suggested, in order; one entry per showing of the dialog.
    QStringList offered;
    QStringList destinations; // what the save dialog answers, one per showing; then Cancel

    // Has to be called before Generate, or the wizard falls back on its own reporter, opener and
    // chooser.
    void Attach(TReportWizard& wizard)
    {
        wizard.SetErrorReporter([this](const QString& message) { errors << message; });
        wizard.SetPdfOpener([this](const QString& path) { opened << path; });
        wizard.SetFileChooser([this](QWidget*, const QString& suggested) {
            offered << suggested;
            // takeFirst consumes one answer per showing, so a queue of two answers lets the dialog
            // come back once after a refused destination.
            return destinations.isEmpty() ? QString() : destinations.takeFirst();
        });
    }

    // Runs Generate and waits for its end; returns what BuildFinished carried.
    QString Generate(TReportWizard& wizard, int seconds = 60)
    {
        // The spy is attached before the click so that a signal emitted during the click is not
        // lost.
        QSignalSpy finished(&wizard, &TReportWizard::BuildFinished);
        wizard.buttonGenerateReportClick();
        // Building has to be under way right after the click, which shows that the build runs
        // asynchronously.
        EXPECT_TRUE(wizard.IsBuilding());
        EXPECT_TRUE(finished.wait(seconds * 1000));
        EXPECT_FALSE(wizard.IsBuilding());
        // "(unfinished)" is returned when no signal came, so a comparison with an expected path or
        // with empty fails visibly instead of reading from an empty spy.
        return finished.isEmpty() ? QString("(unfinished)") : finished.first().first().toString();
    }
};

TEST_F(ReportWizardTest, FormShowFollowsTheAnalyzerOfTheRecording)
{
    // Two users, one per CRLF-ended line with the full name before the colon; the first name
    // becomes the operator and the combo box holds both.
    data.Write("users.info", "Ana Lima:Engenheira\r\nBruno:T\r\n");
    struct Case {
        VAnalyzerModel model;
        QString deviceType;
        bool periodFromRecording;
    };
    // Each model has its own expected device type and its own way of filling the period.
    for (const Case& c : {Case{VAnalyzerModel::RT4410, "RU-4410", false}, Case{VAnalyzerModel::KLS8000, "KLS8000", true}}) {
        SCOPED_TRACE(c.deviceType.toStdString());
        auto recording = MonitorRecording(12, GoodValue);
        recording->SetModel(c.model);
        TReportWizard wizard;
        wizard.SetRecording(recording.get());
        wizard.ShowWizard();
        const VReportFields fields = wizard.Fields();
        EXPECT_EQ(fields.deviceType, c.deviceType);
        // For the first case a fixed period is expected whatever the recording holds; for the
        // second, the recording's own start and end, formatted with VDateTime.
        const QString period = c.periodFromRecording
                                   ? VDateTime::DateTimeToString(recording->SystemInfo().start) + " - " +
                                         VDateTime::DateTimeToString(recording->SystemInfo().end)
                                   : QString("01/09/2017 13:30:00 - 08/09/2017 13:30:00");
        EXPECT_EQ(fields.period, period);
        EXPECT_EQ(fields.operatorName, "Ana Lima");
        EXPECT_EQ(fields.customer, "Customer Name");
        EXPECT_EQ(fields.connectionMode, "3P WYE");
        EXPECT_EQ(fields.ptRatio, "1");
        auto* clamps = wizard.findChild<QComboBox*>("comboBoxCurrentClamp");
        // ASSERT rather than EXPECT, so that itemText(10) is never read from a shorter list; the
        // eleventh and last clamp is "Custom".
        ASSERT_EQ(clamps->count(), 11);
        EXPECT_EQ(clamps->itemText(10), "Custom");
        EXPECT_EQ(wizard.findChild<QComboBox*>("comboBoxUsers")->count(), 2);
    }
}

TEST_F(ReportWizardTest, ManagerOpensTheUsersPageAndOkReloadsTheOperators)
{
    data.Write("users.info", "Ana:E\r\n");
    auto recording = MonitorRecording(12, GoodValue);
    TConfigurationWindow configuration;
    TReportWizard wizard;
    // Without a configuration window the users manager button has nothing to open.
    wizard.SetConfigurationWindow(&configuration);
    wizard.SetRecording(recording.get());
    wizard.ShowWizard();
    auto* users = wizard.findChild<QComboBox*>("comboBoxUsers");
    ASSERT_EQ(users->count(), 1);

    // The first pass cancels and must leave the one user; the second saves all and must add the
    // new operator as the last entry.
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save);
        int pageSeen = -1;
        // A zero-delay timer fires only once an event loop runs; because pageSeen is already set
        // when the click returns, the click itself must process events until the configuration
        // window is closed.
        QTimer::singleShot(0, &configuration, [&] {
            pageSeen = configuration.CurrentPage();
            configuration.buttonAddUserClick();
            configuration.EditUserFullName()->setText("Novo Operador");
            configuration.buttonSaveClick();
            if (save)
                configuration.buttonSaveAllClick();
            else
                configuration.buttonCancelClick();
        });
        wizard.buttonUsersManagerClick();
        EXPECT_EQ(pageSeen, TConfigurationWindow::UsersPage);
        // When it closes, the configuration window goes back to its company page, whichever way it
        // was closed.
        EXPECT_EQ(configuration.CurrentPage(), TConfigurationWindow::CompanyPage);
        EXPECT_EQ(users->count(), save ? 2 : 1);
        EXPECT_EQ(users->itemText(users->count() - 1), save ? "Novo Operador" : "Ana");
    }
}

TEST_F(ReportWizardTest, GenerateOnARecordingWithoutMeasurementsDoesNothing)
{
    VPowerQuality empty;
    // The report flag is set, so this recording differs from a reportable one only in having no
    // measurements.
    empty.SetReportFlag(true);
    TReportWizard wizard;
    Attach(wizard);
    QSignalSpy finished(&wizard, &TReportWizard::BuildFinished);
    // A null recording and an empty one must both be refused the same way.
    for (const VPowerQuality* recording : std::vector<const VPowerQuality*>{nullptr, &empty}) {
        wizard.SetRecording(recording);
        wizard.ShowWizard();
        wizard.buttonGenerateReportClick();
        EXPECT_FALSE(wizard.IsBuilding());
        EXPECT_FALSE(wizard.ProgressDialog()->isVisible());
    }
    // Gives any queued signal or timer 50 ms to run, so a late BuildFinished would still land in
    // the spy before the checks.
    QTest::qWait(50);
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(BuildFolders().isEmpty());
}

TEST_F(ReportWizardTest, AFailingBuildSaysWhyAndLeavesNoBuildFolderBehindExceptForTheCompilersLog)
{
    // One script that succeeds is shared by the cases whose failure comes from elsewhere.
    const QString writesPdf = FakePdfLatex(data.Scratch("bin"), kWritesPdf);
    struct Case {
        const char* name;
        QByteArray standard;   // a user's broken standard file, when set
        QString pdflatex;
        QString destination;
        QString reason;
        bool keepsFolder;
    };
    // Only the two compiler failures keep their build folder (for the compiler's log); a broken
    // standard file and an unwritable destination must leave none.
    const std::vector<Case> cases = {
        {"bad standard", "<standard><rule", writesPdf, data.Scratch("a.pdf"), "prodist_partial.xml", false},
        {"no pdflatex", {}, data.Scratch("no such/pdflatex"), data.Scratch("a.pdf"), "pdflatex could not be started", true},
        {"pdflatex error", {}, FakePdfLatex(data.Scratch("bin"), kFails), data.Scratch("a.pdf"), "Undefined control sequence", true},
        {"unwritable destination", {}, writesPdf, data.Scratch("no such folder/a.pdf"), "no such folder", false},
    };
    auto recording = MonitorRecording(24, GoodValue);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        // Removes the standard written by an earlier case, so that only the "bad standard" case
        // reads a broken file.
        QFile::remove(data.Path() + "prodist_partial.xml");
        if (!c.standard.isEmpty())
            data.Write("prodist_partial.xml", c.standard);
        TReportWizard wizard;
        Attach(wizard);
        wizard.SetCompileOptions({c.pdflatex, 30});
        wizard.SetRecording(recording.get());
        wizard.ShowWizard();
        // Only one answer is queued: in the unwritable case the dialog comes back after the error,
        // gets an empty answer and the build ends with nothing saved and one error.
        destinations = {c.destination};
        EXPECT_TRUE(Generate(wizard).isEmpty());
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().contains(c.reason)) << errors.first().toStdString();
        EXPECT_TRUE(opened.isEmpty());
        // After a failure the wizard stays open, unlike after a successful save.
        EXPECT_TRUE(wizard.isVisible());
        const QStringList left = BuildFolders();
        EXPECT_EQ(left.size(), c.keepsFolder ? 1 : 0) << left.join(' ').toStdString();
        if (c.keepsFolder && !left.isEmpty()) {
            // The message has to name the kept folder so that its log can be found.
            EXPECT_TRUE(errors.first().contains(left.first()));
            // Removed here so the next case starts again from no build folders.
            RemoveBuildFolder(VSystemFolders::Instance().GetReportFolder() + left.first());
        }
        // Even a failure after compiling must not leave a file at the chosen place.
        EXPECT_FALSE(QFileInfo::exists(c.destination));
    }
}

TEST_F(ReportWizardTest, SavingForcesThePdfExtensionOpensTheFileAndClearsTheBuild)
{
    auto recording = MonitorRecording(24, GoodValue);
    TReportWizard wizard;
    Attach(wizard);
    wizard.SetCompileOptions({FakePdfLatex(data.Scratch("bin"), kWritesPdf), 30});
    wizard.SetRecording(recording.get());
    wizard.ShowWizard();
    // The slash in the company name becomes an underscore in the suggested file name, "Cliente
    // A_B.pdf".
    wizard.findChild<QLineEdit*>("editCompanyName")->setText("Cliente A/B");
    // A place that cannot be written is said, and the dialog comes back for another.
    const QString destination = data.Scratch("Relat\u00F3rio.txt");
    // The first answer points into a missing folder: it is reported, the dialog is shown again
    // with the same suggestion, and the second answer is used.
    destinations = {data.Scratch("no such folder/r.pdf"), destination};
    const QString saved = Generate(wizard);
    // The ".txt" chosen by the user is replaced by ".pdf", and no file is made at the ".txt" path.
    EXPECT_EQ(saved, data.Scratch("Relat\u00F3rio.pdf"));
    EXPECT_EQ(offered, QStringList({"Cliente A_B.pdf", "Cliente A_B.pdf"}));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains("could not be saved"));
    EXPECT_TRUE(errors.first().contains("no such folder/r.pdf"));
    // The saved bytes are exactly what the script wrote in the build folder.
    EXPECT_EQ(VScopedDataFolder::ReadBytes(saved), QByteArray("%PDF-1.4 fake"));
    EXPECT_FALSE(QFileInfo::exists(destination));
    EXPECT_EQ(opened, QStringList({saved}));
    EXPECT_TRUE(BuildFolders().isEmpty());
    // A successful save closes the wizard, and the build folder is removed.
    EXPECT_FALSE(wizard.isVisible());
}

TEST_F(ReportWizardTest, CancellingSaysNothingAndLeavesNothing)
{
    auto recording = MonitorRecording(24, GoodValue);
    const QString existing = data.Scratch("old.pdf");
    // Chosen as the destination by the in-progress cases, so its unchanged content shows that a
    // cancelled build writes nothing there.
    VScopedDataFolder::WriteBytes(existing, "old report");
    enum class Stop { ProgressCancel, WizardClosed, SaveDialog };
    struct Case {
        const char* name;
        QByteArray pdflatex;
        Stop stop;
    };
    // The two in-progress cases use the script that never ends; the save-dialog case lets the
    // build finish and then cancels the dialog.
    for (const Case& c : {Case{"progress Cancel", kNeverEnds, Stop::ProgressCancel},
                          Case{"wizard closed", kNeverEnds, Stop::WizardClosed},
                          Case{"save dialog", kWritesPdf, Stop::SaveDialog}}) {
        SCOPED_TRACE(c.name);
        TReportWizard wizard;
        Attach(wizard);
        wizard.SetCompileOptions({FakePdfLatex(data.Scratch("bin"), c.pdflatex), 60});
        wizard.SetRecording(recording.get());
        wizard.ShowWizard();
        const bool inProgress = c.stop != Stop::SaveDialog;
        // The in-progress cases queue an answer that must never be asked for (offered stays
        // empty); the save-dialog case queues none, so its one showing is cancelled.
        destinations = inProgress ? QStringList{existing} : QStringList{};
        offered.clear();
        QSignalSpy finished(&wizard, &TReportWizard::BuildFinished);
        wizard.buttonGenerateReportClick();
        if (inProgress) {
            ASSERT_TRUE(wizard.ProgressDialog()->isVisible());
            // The window keeps working while the build runs: timers fire, the dialog stays up.
            QTest::qWait(300);
            EXPECT_TRUE(wizard.IsBuilding());
            if (c.stop == Stop::ProgressCancel) {
                auto* cancel = wizard.ProgressDialog()->findChild<QPushButton*>();
                ASSERT_NE(cancel, nullptr);
                cancel->click();
                // Cancel does not hide the progress dialog by itself; it stays up until the build
                // has really ended, which is checked once BuildFinished has come.
                EXPECT_TRUE(wizard.ProgressDialog()->isVisible());
            } else {
                // Closing the wizard must also stop the running build.
                wizard.close();
                EXPECT_FALSE(wizard.isVisible());
            }
        }
        // The script would sleep 60 s, so a finish within 20 s shows the process was stopped
        // rather than left to run out.
        ASSERT_TRUE(finished.wait(20000));
        EXPECT_TRUE(finished.first().first().toString().isEmpty());
        EXPECT_FALSE(wizard.ProgressDialog()->isVisible());
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_EQ(offered.size(), inProgress ? 0 : 1);
        EXPECT_TRUE(BuildFolders().isEmpty());
        EXPECT_EQ(VScopedDataFolder::ReadBytes(existing), QByteArray("old report"));
    }
}

// The recording lives in the main window's view from here on.
class ReportWizardMainWindowTest : public ReportWizardTest {
protected:
    // Initialized after the base class has made the data folder, so the samples go into that
    // test's scratch space.
    QString samples = data.Scratch("samples");
    QString monitor;

    void SetUp() override
    {
        QDir().mkpath(samples);
        // Returns the paths it wrote; the ASSERT ends the test in SetUp if the monitoring sample
        // is not among them.
        const QStringList files = WriteRt4410Samples(samples);
        monitor = QDir(samples).filePath("rt4410_monitor.pqa");
        ASSERT_TRUE(files.contains(monitor)) << files.join(' ').toStdString();
    }
};

TEST_F(ReportWizardMainWindowTest, ClosingTheRecordingsViewCancelsARunningBuild)
{
    TMainWindow window;
    window.show();
    // The main window owns the wizard; the test keeps a reference and attaches its callbacks to
    // it.
    TReportWizard& wizard = *window.ReportWizard();
    Attach(wizard);
    wizard.SetCompileOptions({FakePdfLatex(data.Scratch("bin"), kNeverEnds), 60});
    ASSERT_NE(window.OpenRecordingFile(monitor), nullptr);
    // The create-report button is enabled only once a recording that can be reported on is open.
    ASSERT_TRUE(window.ToolButton("toolButtonCreateReport")->isEnabled());
    window.toolButtonCreateReportClick();
    ASSERT_TRUE(wizard.isVisible());
    ASSERT_NE(wizard.Recording(), nullptr);

    QSignalSpy finished(&wizard, &TReportWizard::BuildFinished);
    wizard.buttonGenerateReportClick();
    ASSERT_TRUE(wizard.IsBuilding());
    // The main window stays usable while the build runs: its view can be closed, here while the
    // worker still reads the recording (AddressSanitizer sees a read after the view freed it).
    window.MdiArea()->activeSubWindow()->close();
    // Destroys the objects queued with deleteLater right away, so the recording is really freed
    // while the worker may still be reading it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.MdiArea()->subWindowList().isEmpty());
    // The wizard has to drop its pointer to the closed view's recording, and hide.
    EXPECT_EQ(wizard.Recording(), nullptr);
    EXPECT_FALSE(wizard.isVisible());
    // BuildFinished may already have been emitted while the view closed, before wait started; then
    // wait times out but the spy already holds the signal.
    ASSERT_TRUE(finished.wait(10000) || !finished.isEmpty());
    EXPECT_TRUE(finished.first().first().toString().isEmpty());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_TRUE(BuildFolders().isEmpty());
    // With no view left, the create-report button is disabled again.
    EXPECT_FALSE(window.ToolButton("toolButtonCreateReport")->isEnabled());
}

TEST_F(ReportWizardMainWindowTest, TheOpenWizardFollowsTheActiveMonitoringRecording)
{
    // The samples of the second model go into the same folder as those of the first.
    WriteKls8000Samples(samples);
    TMainWindow window;
    window.show();
    TPowerQualityForm* rt = window.OpenRecordingFile(monitor);
    // A recording of another kind than the monitoring one; the wizard must not take it later on.
    TPowerQualityForm* other = window.OpenRecordingFile(QDir(samples).filePath("rt4410_volt_amp_hertz.pqa"));
    TPowerQualityForm* kls = window.OpenRecordingFile(QDir(samples).filePath("kls8000_monitor.pqa"));
    ASSERT_TRUE(rt && other && kls);
    // The last file opened is the active view, so the wizard starts on that recording.
    window.toolButtonCreateReportClick();
    TReportWizard& wizard = *window.ReportWizard();
    ASSERT_EQ(wizard.Recording(), kls->GetPowerQuality());
    EXPECT_EQ(wizard.Fields().deviceType, "KLS8000");
    // Typed text must survive the change of recording, while the device type follows the
    // recording.
    wizard.findChild<QLineEdit*>("editCompanyName")->setText("Typed by the user");

    const auto activate = [&](TPowerQualityForm* view) {
        // Each view sits inside a QMdiSubWindow as its parent, and activating that sub-window is
        // what the wizard reacts to.
        window.MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));
    };
    activate(rt);
    EXPECT_EQ(wizard.Recording(), rt->GetPowerQuality());
    EXPECT_EQ(wizard.Fields().deviceType, "RU-4410");
    EXPECT_EQ(wizard.Fields().customer, "Typed by the user");
    // A recording the report cannot be built from is not taken.
    activate(other);
    // The wizard keeps the recording it had before.
    EXPECT_EQ(wizard.Recording(), rt->GetPowerQuality());
}

TEST_F(ReportWizardMainWindowTest, BuildsARealPdfWithTheCompanyLogoAndTheOperator)
{
    // GTEST_FAIL fails the test instead of skipping it, so missing tools do not pass unnoticed.
    if (QStandardPaths::findExecutable("pdflatex").isEmpty() || QStandardPaths::findExecutable("pdfimages").isEmpty())
        GTEST_FAIL() << "scripts/install-deps.sh installs TeX Live and (--test) poppler-utils";
    // Non-ASCII characters and spaces in both the folder and the file name test how paths reach
    // the TeX build.
    const QString logo = data.Scratch("Log\u00F3tipos da empresa/marca n\u00BA 1.png");
    QDir().mkpath(QFileInfo(logo).absolutePath());
    // 120 by 60 pixels; pdfimages must later list an image of exactly that size in the PDF.
    QImage picture(120, 60, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(logo));

    TMainWindow window;
    window.show();
    // The company and the operator go in through the configuration window, as a user would.
    TConfigurationWindow& configuration = *window.ConfigurationWindow();
    // The logo chooser answers with the prepared path instead of a file dialog.
    configuration.SetLogoChooser([&](QWidget*) { return logo; });
    // Same pattern as in the users manager test: the edits run inside the configuration window's
    // event loop, started by the toolbar click below.
    QTimer::singleShot(0, &configuration, [&] {
        configuration.EditCompanyName()->setText("Medi\u00E7\u00F5es & Cia");
        configuration.buttonLogoBrowseClick();
        configuration.buttonAddUserClick();
        configuration.EditUserFullName()->setText("Jos\u00E9 Operador");
        // The title holds a colon, the same character that separates name and title in the
        // users.info lines written by the other tests.
        configuration.EditUserTitle()->setText("Engenheiro: el\u00E9trica");
        configuration.buttonSaveClick();
        configuration.buttonSaveAllClick();
    });
    window.toolButtonConfigurationClick();
    // Saving copies the logo into the data folder under its own file name.
    ASSERT_TRUE(QFileInfo(data.Path() + "marca n\u00BA 1.png").isFile());

    ASSERT_NE(window.OpenRecordingFile(monitor), nullptr);
    window.toolButtonCreateReportClick();
    TReportWizard& wizard = *window.ReportWizard();
    Attach(wizard);
    ASSERT_EQ(wizard.Fields().operatorName, "Jos\u00E9 Operador");
    // A destination without an extension; the saved file gets ".pdf" appended.
    destinations = {data.Scratch("sa\u00EDda/relat\u00F3rio final")};
    // The folder exists, so the first answer is accepted.
    QDir().mkpath(data.Scratch("sa\u00EDda"));
    // 240 s, since a real TeX run takes far longer than the scripts.
    const QString saved = Generate(wizard, 240);
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    ASSERT_EQ(saved, data.Scratch("sa\u00EDda/relat\u00F3rio final.pdf"));
    EXPECT_EQ(opened, QStringList({saved}));
    EXPECT_TRUE(BuildFolders().isEmpty());

    const QString images = RunTool("pdfimages", {"-list", saved});
    // The list has a type column followed by width and height, so an image row of the logo reads
    // "image 120 60".
    EXPECT_TRUE(images.contains(QRegularExpression("\\bimage\\s+120\\s+60\\b"))) << images.toStdString();
    // "-" sends the text to standard output, which RunTool returns.
    const QString text = RunTool("pdftotext", {saved, "-"});
    EXPECT_TRUE(text.contains("Jos\u00E9 Operador")) << text.left(3000).toStdString();
    EXPECT_TRUE(text.contains("Medi\u00E7\u00F5es & Cia"));
}

} // namespace
