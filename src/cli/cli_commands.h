#pragma once

#include <QStringList>
#include <memory>

class QCoreApplication;

int RunInfo(const QStringList& arguments);
int RunSamples(const QStringList& arguments);
int RunExport(const QStringList& arguments);
int RunLocate(const QStringList& arguments);
int RunDevice(const QStringList& arguments);

// `export --images` draws charts and needs a GUI application (offscreen unless told otherwise).
bool ExportNeedsGui(int argc, char** argv);
std::unique_ptr<QCoreApplication> CreateGuiApplication(int& argc, char** argv);
