/*
 * Entry points for the info and samples commands that only report on stderr that nothing is built
 * in, and return kExitFailure.
 */
#include "cli_command.h"
#include "cli_commands.h"

// Placeholders until the importers land.
int RunInfo(const QStringList&)
{
    CliErr() << "gridscope-cli info: no importer is built in yet\n";
    return kExitFailure;
}

int RunSamples(const QStringList&)
{
    CliErr() << "gridscope-cli samples: no recording writer is built in yet\n";
    return kExitFailure;
}
