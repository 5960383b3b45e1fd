/*
 * Implements the samples command. It checks for exactly one folder argument, creates the folder,
 * then asks the three sample writers for their files and prints every written path on its own
 * line. Argument errors return kExitUsage, and folder or writer failures return kExitFailure.
 */
#include "cli_command.h"
#include "cli_commands.h"

#include "model/errors.h"
#include "support/samples.h"

#include <QCommandLineParser>
#include <QDir>

int RunSamples(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a demo set of recordings of every kind into DIR."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("large"), QStringLiteral("Also write a 1,000,000-row CSV export for benchmarks.")});
    parser.addPositionalArgument(QStringLiteral("DIR"), QStringLiteral("Folder to write into (created when missing)."));
    if (const std::optional<int> exit = ParseCommand(parser, arguments, "gridscope-cli samples: "))
        return *exit;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1) {
        CliErr() << "gridscope-cli samples: expected one folder\n" << parser.helpText();
        return kExitUsage;
    }
    const QString folder = positional.first();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        CliErr() << "gridscope-cli samples: cannot create " << folder << '\n';
        return kExitFailure;
    }
    try {
        QStringList written;
        // The writers run in this order, which is also the order of the printed paths. Paths are
        // printed only after all of them succeed, so a VError from any writer prints no paths.
        written << WriteRt4410Samples(folder) << WriteKls8000Samples(folder)
                << WriteCsvSamples(folder, parser.isSet(QStringLiteral("large")));
        for (const QString& path : written)
            CliOut() << path << '\n';
        CliOut().flush();
    } catch (const VError& error) {
        CliErr() << "gridscope-cli samples: " << error.Message() << '\n';
        return kExitFailure;
    }
    return kExitOk;
}
