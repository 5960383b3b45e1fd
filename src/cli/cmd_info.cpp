#include "cli_command.h"
#include "cli_commands.h"

// Filled in with the recording printer.
int RunInfo(const QStringList&)
{
    CliErr() << "gridscope-cli info: not built yet\n";
    return kExitFailure;
}
