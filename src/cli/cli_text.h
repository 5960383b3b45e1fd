#pragma once

#include "import/importer.h"

#include <QString>
#include <QTextStream>
#include <vector>

// Text from a file as a terminal may show it: control characters (escape sequences, CR, LF,
// C1 codes) become visible escapes such as "\x1B", "\r" and "\n", so a recording cannot move the
// cursor, recolour or clear the user's terminal, or forge lines of output.
QString ForTerminal(const QString& text);

// One line per diagnostic; an unknown CSV heading carries only the heading and its column.
QString DiagnosticText(const QString& file, const VImportDiagnostic& diagnostic);

// The diagnostics of an opened recording as "<prefix>warning: <text>" lines.
void PrintDiagnostics(QTextStream& err, const char* prefix, const QString& file,
                      const std::vector<VImportDiagnostic>& diagnostics);
