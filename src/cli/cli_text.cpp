#include "cli_text.h"

QString ForTerminal(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Characters from U+0020 upward pass unchanged, except DEL (0x7F) and the C1 range 0x80 to
        // 0x9F.
        if (u >= 0x20 && u != 0x7F && !(u >= 0x80 && u <= 0x9F)) {
            shown += c;
            continue;
        }
        switch (u) {
        case u'\n': shown += QLatin1String("\\n"); break;
        case u'\r': shown += QLatin1String("\\r"); break;
        case u'\t': shown += QLatin1String("\\t"); break;
        default:
            // Only codes up to 0x9F reach this branch, so two hex digits always suffice: ESC
            // (0x1B) becomes "\x1B" and BEL (0x07) is zero-padded to "\x07".
            shown += QLatin1String("\\x") + QString::number(unsigned(u), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        }
    }
    return shown;
}

QString DiagnosticText(const QString& file, const VImportDiagnostic& diagnostic)
{
    if (diagnostic.kind == VImportDiagnostic::Kind::UnknownHeading)
        return QStringLiteral("%1: column %2: unknown heading \"%3\"; the column was skipped")
            .arg(file)
            .arg(diagnostic.column)
            .arg(diagnostic.text);
    // Other diagnostic kinds already carry their full message, so it is shown as is.
    return diagnostic.text;
}

void PrintDiagnostics(QTextStream& err, const char* prefix, const QString& file,
                      const std::vector<VImportDiagnostic>& diagnostics)
{
    for (const VImportDiagnostic& diagnostic : diagnostics)
        err << prefix << "warning: " << ForTerminal(DiagnosticText(file, diagnostic)) << '\n';
    err.flush();
}
