// The report's template engine: placeholders found, filled and applied, and LaTeX escaping.
#include "model/errors.h"
#include "report/latex_template.h"

#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    VLatexTemplate piece(QStringLiteral("/nonexistent/piece.tex"));
    try {
        piece.SetContent(text);
        const QStringList placeholders = piece.Placeholders();
        for (qsizetype i = 0; i < placeholders.size(); ++i) {
            const QString key = placeholders.at(i).section(QLatin1Char('='), 0, 0);
            // Values that hold placeholders themselves, and escaped user text.
            piece.SetValue(key, i % 2 ? LatexEscape(text.left(64)) : QStringLiteral("(-%1-)").arg(key));
        }
        piece.Apply();
    } catch (const VError&) {
    }
    return 0;
}
