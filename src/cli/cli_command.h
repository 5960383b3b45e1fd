#pragma once

#include <QStringList>
#include <QTextStream>

// Exit codes shared by every command.
enum CliExit : int { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

struct CliCommand {
    const char* name;
    const char* summary;
    // Receives the arguments after the command name, with the program name in front.
    int (*run)(const QStringList& arguments);
};

QTextStream& CliOut();
QTextStream& CliErr();
