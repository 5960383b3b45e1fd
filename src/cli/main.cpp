#include "cli_command.h"
#include "cli_commands.h"

#include "model/version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <iterator>
#include <memory>

QTextStream& CliOut()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& CliErr()
{
    static QTextStream stream(stderr);
    return stream;
}

std::optional<int> ParseCommand(QCommandLineParser& parser, const QStringList& arguments, const char* prefix)
{
    if (!parser.parse(arguments)) {
        CliErr() << prefix << parser.errorText() << '\n';
        return kExitUsage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        CliOut() << parser.helpText();
        return kExitOk;
    }
    return std::nullopt;
}

namespace {

const CliCommand kCommands[] = {
    {"info", "print what a recording holds", RunInfo},
    {"samples", "write a set of demo recordings into a folder", RunSamples},
    {"export", "write a recording as CSV files or a workbook", RunExport},
    {"locate", "find analyzers on the network", RunLocate},
    {"device", "list, download, screen and keys of one analyzer", RunDevice},
};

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

} // namespace

int main(int argc, char* argv[])
{
    const std::unique_ptr<QCoreApplication> app =
        ExportNeedsGui(argc, argv) ? CreateGuiApplication(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("gridscope-cli"));
    QCoreApplication::setApplicationVersion(GridScopeVersion());

    const QStringList arguments = QCoreApplication::arguments();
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
    for (const CliCommand& command : kCommands) {
        if (first == QLatin1String(command.name)) {
            QStringList rest = arguments.mid(2);
            rest.prepend(arguments.at(0) + QLatin1Char(' ') + first);
            return command.run(rest);
        }
    }
    CliErr() << "gridscope-cli: unknown command '" << first << "'\n\n";
    PrintUsage(CliErr());
    return kExitUsage;
}
