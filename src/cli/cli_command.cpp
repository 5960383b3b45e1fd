/*
 * Provides the shared stdout and stderr streams and the parse-and-help step every command starts
 * with.
 */
#include "cli_command.h"

#include <QCommandLineParser>
#include <cstdio>

// A function-local static, so one stream per process is built on first use and shared by every
// caller.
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
    // A parse error returns 2 (usage) and --help returns 0. Otherwise nullopt lets the command go
    // on.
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
