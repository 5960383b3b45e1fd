/*
 * Entry point of gridscope-cli. It decodes the arguments before any application object exists and
 * finds the command named by the second argument. That command's optional drawsCharts check then
 * picks a QApplication that can draw charts or a plain QCoreApplication. A found command runs with
 * its own argument list; otherwise the program answers --help or --version, or prints usage and
 * returns kExitUsage.
 */
#include "cli_arguments.h"
#include "cli_command.h"
#include "cli_commands.h"

#include "model/version.h"

#include <QCoreApplication>
#include <memory>

#ifdef GRIDSCOPE_CLI_CHARTS
#include <QApplication>
#endif

namespace {

// The table order is the order shown in the usage text. Only export has a drawsCharts check, so
// only it can get a QApplication.
const CliCommand kCommands[] = {
    {"info", "print what a recording holds", RunInfo},
    {"samples", "write a set of demo recordings into a folder", RunSamples},
    {"export", "write a recording as CSV files or a workbook", RunExport, ExportNeedsCharts},
    {"report", "build the compliance report of a monitoring recording as PDF", RunReport},
    {"locate", "find analyzers on the network", RunLocate},
    {"device", "list, download, screen and keys of one analyzer", RunDevice},
};

// Command names are padded to ten characters so the summaries line up.
void PrintUsage(QTextStream& out)
{
    out << "Usage: gridscope-cli <command> [options]\n"
           "       gridscope-cli --help | --version\n\n"
           "Works on power-quality recordings (.pqa, .csv) without a display.\n\n"
           "Commands:\n";
    for (const CliCommand& command : kCommands)
        out << "  " << QString::fromLatin1(command.name).leftJustified(10) << command.summary << '\n';
    out << "\nRun 'gridscope-cli <command> --help' for the options of a command.\n";
    out.flush();
}

// The command's arguments as its parser takes them: the program and command name first.
QStringList CommandArguments(const QStringList& arguments)
{
    // For example, {"gridscope-cli", "report", "a.pqa"} becomes {"gridscope-cli report", "a.pqa"},
    // so the command's help and errors show both names. It needs at least two arguments, which
    // holds whenever a command was found.
    QStringList rest = arguments.mid(2);
    rest.prepend(arguments.at(0) + QLatin1Char(' ') + arguments.at(1));
    return rest;
}

std::unique_ptr<QCoreApplication> CreateApplication(int& argc, char** argv, bool drawsCharts)
{
#ifdef GRIDSCOPE_CLI_CHARTS
    // Without GRIDSCOPE_CLI_CHARTS, or when drawsCharts is false, a plain QCoreApplication is
    // made.
    if (drawsCharts) {
        // Charts are drawn without a display unless the caller asks for another platform.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // The platform's start-up chatter (no XDG_RUNTIME_DIR and the like) is no business of a
        // script reading our stderr.
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        // Messages are silenced only while QApplication is constructed; the previous handler is
        // restored right after.
        auto app = std::make_unique<QApplication>(argc, argv);
        qInstallMessageHandler(previous);
        return app;
    }
#else
    Q_UNUSED(drawsCharts);
#endif
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace

int main(int argc, char* argv[])
{
    // The arguments are read before the application object exists, because the command decides
    // which kind of application it needs.
    InstallQuietMessageHandler();
    // Owned by main for the whole run, so whatever DecodeArguments keeps in it lasts until the
    // program returns.
    std::unique_ptr<QTemporaryDir> links;
    const QStringList arguments = DecodeArguments(argc, argv, links);
    const CliCommand* command = nullptr;
    if (arguments.size() >= 2)
        for (const CliCommand& candidate : kCommands)
            if (arguments.at(1) == QLatin1String(candidate.name))
                command = &candidate;
    // False when no command matched or the command has no drawsCharts check; otherwise the check
    // sees the command's own arguments.
    const bool drawsCharts = command && command->drawsCharts && command->drawsCharts(CommandArguments(arguments));

    // The application object is made only now, from the unchanged argc and argv, after the command
    // is known.
    const std::unique_ptr<QCoreApplication> app = CreateApplication(argc, argv, drawsCharts);
    QCoreApplication::setApplicationName(QStringLiteral("gridscope-cli"));
    QCoreApplication::setApplicationVersion(GridScopeVersion());

    // A matching command name always wins, so "--help" after a command name goes to that command's
    // parser.
    if (command)
        return command->run(CommandArguments(arguments));
    // With no command at all, usage goes to stderr as an error; an explicit --help below sends it
    // to stdout with kExitOk.
    if (arguments.size() < 2) {
        PrintUsage(CliErr());
        return kExitUsage;
    }
    const QString first = arguments.at(1);
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        PrintUsage(CliOut());
        return kExitOk;
    }
    if (first == QLatin1String("--version") || first == QLatin1String("-v")) {
        CliOut() << "gridscope-cli " << GridScopeVersion() << Qt::endl;
        return kExitOk;
    }
    CliErr() << "gridscope-cli: unknown command '" << first << "'\n\n";
    PrintUsage(CliErr());
    return kExitUsage;
}
