/*
 * Repeated pieces stamp their label before the ordinary write, and the summary substitutes only
 * its joined rows.
 */
#include "latex_pieces.h"

void VLatexRepeatedPiece::Write()
{
    SetValue(QStringLiteral("(-UniqueLabel-)"), Label());
    VLatexTemplate::Write();
}

void VLatexSummary::Write()
{
    QString rows;
    for (const QString& entry : entries_)
        rows += entry + QStringLiteral("\r\n");
    QString text = content_;
    text.replace(QStringLiteral("(-SummaryList-)"), rows);
    WriteText(text);
}
