#pragma once

#include <QStringList>
#include <QTextStream>
#include <optional>

// Exit codes shared by every command.
enum CliExit : int { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

struct CliCommand {
    const char* name;
    const char* summary;
    // Receives the arguments after the command name, with the program name in front.
    int (*run)(const QStringList& arguments);
    // Whether these arguments make the command draw charts, which needs a GUI application
    // (offscreen); nullptr for commands that never do.
    bool (*drawsCharts)(const QStringList& arguments) = nullptr;
};

QTextStream& CliOut();
QTextStream& CliErr();

class QCommandLineParser;

// The start every command shares: parses `arguments` and answers --help. Returns the exit code to
// stop with (a usage error, printed after `prefix`, or the help printed), or nullopt to go on.
std::optional<int> ParseCommand(QCommandLineParser& parser, const QStringList& arguments, const char* prefix);
