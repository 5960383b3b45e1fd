/*
 * Parses the command line before any application object exists, so help, version and usage errors
 * print to the console without a display. It then builds the application and the main window and
 * opens each positional file. The per-recording options are applied to every file that opened, in
 * a fixed order: checks, tracking, page, event, cursors. Afterwards it optionally opens the export
 * wizard, the report wizard or the configuration window, and the last of these that opened becomes
 * the picture target. With --screenshot, a timer saves that widget's picture and ends the event
 * loop with an exit code telling whether the save worked.
 */
#include "app/application.h"
#include "app/main_window.h"
#include "app/power_quality_form.h"
#include "config/configuration_window.h"
#include "export/export_wizard_form.h"
#include "report/report_wizard.h"

#include "model/names.h"
#include "model/version.h"

#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Power quality analysis for the RT4410 and KLS8000 analyzers."));
    parser.addHelpOption();
    parser.addVersionOption();
    // Positional arguments are the recordings to open; none at all just shows an empty main
    // window.
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Recordings to open (.pqa, .csv)."), QStringLiteral("[FILE...]"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Save a picture of the window to FILE once the recordings are open, then quit."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption page(QStringLiteral("page"),
                                  QStringLiteral("Page to show in the opened recordings (Summary, Parameters, Events, Measurements, Trends)."),
                                  QStringLiteral("NAME"));
    const QCommandLineOption check(QStringLiteral("check"),
                                   QStringLiteral("Tick the Trends measurement NAME in the opened recordings (repeatable)."),
                                   QStringLiteral("NAME"));
    const QCommandLineOption track(QStringLiteral("track"), QStringLiteral("List the first N charts for linked tracking."),
                                   QStringLiteral("N"));
    const QCommandLineOption exportWizard(QStringLiteral("export-wizard"),
                                          QStringLiteral("Show the export wizard for the last opened recording; with --screenshot, "
                                                         "take the wizard's picture."));
    const QCommandLineOption exportPage(QStringLiteral("export-page"),
                                        QStringLiteral("Page of the export wizard to show (Selection Menu, Measurements Selection)."),
                                        QStringLiteral("NAME"));
    const QCommandLineOption reportWizard(QStringLiteral("report-wizard"),
                                          QStringLiteral("Show the report wizard for the last opened recording; with --screenshot, "
                                                         "take the wizard's picture."));
    const QCommandLineOption configurationPage(QStringLiteral("configuration-page"),
                                               QStringLiteral("Show the configuration window on page NAME (Company Data, Users "
                                                              "Management); with --screenshot, take its picture."),
                                               QStringLiteral("NAME"));
    // addOption order only decides where each option is listed in the help text, not how it is
    // parsed.
    parser.addOption(reportWizard);
    parser.addOption(configurationPage);
    const QCommandLineOption cursors(QStringLiteral("cursors"),
                                     QStringLiteral("Put chart cursors A and B at sample indexes \"A[,B]\" on every chart."),
                                     QStringLiteral("A[,B]"));
    const QCommandLineOption event(QStringLiteral("event"),
                                   QStringLiteral("Jump from event N (from 1, as on the Events page) to the Trends page."),
                                   QStringLiteral("N"));
    parser.addOption(cursors);
    parser.addOption(event);
    parser.addOption(check);
    parser.addOption(track);
    parser.addOption(exportWizard);
    parser.addOption(exportPage);
    parser.addOption(screenshot);
    parser.addOption(page);
    // Read before the application object exists: --help, --version and a usage error need no
    // display.
    QStringList arguments;
    // QCoreApplication::arguments() is not available yet, so argv is converted by hand with the
    // local 8-bit encoding.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // A usage error, such as an unknown option or a missing option value, exits with code 2 before
    // any window exists.
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "gridscope: %s\n", qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        // Without an application object Qt cannot name the program itself.
        std::fputs(qPrintable(parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("gridscope"))), stdout);
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("gridscope %s\n", qPrintable(GridScopeVersion()));
        return 0;
    }

    TApplication app(argc, argv);
    TApplication::setApplicationName(QStringLiteral("GridScope"));
    TApplication::setOrganizationName(QStringLiteral("Voltara"));
    TApplication::setApplicationVersion(GridScopeVersion());

    VPqaNames::Instance(); // the name tables are built before any window shows
    TMainWindow window;
    window.show();
    for (const QString& file : parser.positionalArguments()) {
        // A null view means the file did not open; the loop skips it, and none of the
        // per-recording options reach it.
        TPowerQualityForm* view = window.OpenRecordingFile(file);
        if (!view)
            continue;
        // Each --check occurrence is one value, so "--check A --check B" ticks both A and B in
        // every opened recording.
        for (const QString& name : parser.values(check))
            view->CheckMeasurement(name);
        // toInt() yields 0 for text that is not a number, so a malformed N is passed on as 0.
        if (parser.isSet(track))
            view->TrackCharts(parser.value(track).toInt());
        if (parser.isSet(page))
            view->ShowPage(parser.value(page));
        // The option counts events from 1 and the view from 0, so "--event 3" asks for index 2; a
        // failure only prints a message and the remaining options still apply.
        if (parser.isSet(event) && !view->ShowEventOnTrends(parser.value(event).toInt() - 1))
            std::fprintf(stderr, "gridscope: event %s is not on the trends' time axis\n", qPrintable(parser.value(event)));
        if (parser.isSet(cursors)) {
            const QStringList at = parser.value(cursors).split(QLatin1Char(','));
            // "120,480" puts A at 120 and B at 480; "120" alone passes -1 for B.
            view->SetChartCursors(at.value(0).toInt(), at.size() > 1 ? at.value(1).toInt() : -1);
        }
    }
    // Each later branch overwrites this, so the configuration window wins over the report wizard,
    // and that wins over the export wizard.
    QWidget* pictured = &window;
    // Both wizards need an active recording view; without one their flags are ignored and the main
    // window stays the target.
    if (parser.isSet(exportWizard) && window.ActiveRecordingView()) {
        window.toolButtonExportClick();
        if (parser.isSet(exportPage))
            window.ExportWizard()->ShowPage(parser.value(exportPage));
        pictured = window.ExportWizard();
    }
    if (parser.isSet(reportWizard) && window.ActiveRecordingView()) {
        window.toolButtonCreateReportClick();
        // The click handler may leave the wizard hidden, and a hidden widget would give an empty
        // picture, so the target changes only if it is visible.
        if (window.ReportWizard()->isVisible())
            pictured = window.ReportWizard();
    }
    if (parser.isSet(configurationPage)) {
        // Shown without a modal loop, so that the screenshot timer still fires.
        window.ConfigurationWindow()->show();
        window.ConfigurationWindow()->ShowPage(parser.value(configurationPage));
        pictured = window.ConfigurationWindow();
    }
    if (parser.isSet(screenshot)) {
        // Let the window settle (layouts, first paint) before taking its picture.
        QTimer::singleShot(1500, &window, [pictured, path = parser.value(screenshot)] {
            const bool saved = pictured->grab().save(path);
            if (!saved)
                qCritical("cannot save %s", qPrintable(path));
            // The code given here becomes the return value of exec below: 0 when the picture was
            // saved, 1 when not.
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
    return TApplication::exec();
}
