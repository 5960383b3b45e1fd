/*
 * Declares one entry point per gridscope-cli subcommand, each taking its own arguments and
 * returning a process exit code.
 */
#pragma once

#include <QStringList>

int RunInfo(const QStringList& arguments);
int RunSamples(const QStringList& arguments);
int RunExport(const QStringList& arguments);
int RunReport(const QStringList& arguments);
int RunLocate(const QStringList& arguments);
int RunDevice(const QStringList& arguments);

// `export --images` draws charts.
bool ExportNeedsCharts(const QStringList& arguments);
