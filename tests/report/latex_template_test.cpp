/*
 * Tests the LaTeX template pieces. VLatexTemplate loads a file, collects its (-Name-)
 * placeholders, takes values and writes the result to its own file. The list pieces repeat a
 * section between begin and end markers once per added child, and VLatexSummary gathers rendered
 * entries. LatexEscape prepares user text for LaTeX.
 */
#include "model/errors.h"
#include "report/latex_pieces.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Writes the bytes to a file in the folder and returns its path, for use as a template.
QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

QByteArray Read(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

TEST(LatexTemplate, Placeholders)
{
    QTemporaryDir dir;
    // A byte-order mark, one placeholder used twice, one in two letter cases, one never set, one
    // emptied, and one whose value holds a later key.
    const QString path = Write(dir, QStringLiteral("t.tex"),
                               "\xEF\xBB\xBF(-A-)+(-A-) (-b-)/(-B-) [(-Unset-)] {(-Gone-)} <(-First-)> (-Later-)");
    VLatexTemplate piece(dir.filePath(QStringLiteral("out.tex")));
    piece.Load(path);
    // Placeholders lists each placeholder once, in the order first met, with "=" appended. The
    // byte-order mark is not treated as text.
    EXPECT_EQ(piece.Placeholders(),
              (QStringList{"(-A-)=", "(-b-)=", "(-Unset-)=", "(-Gone-)=", "(-First-)=", "(-Later-)="}));
    // Keys match regardless of letter case, and a value replaces every occurrence of the spelling
    // first met. So (-a-) fills both (-A-), while (-B-) fills only the (-b-) spelling and the
    // (-B-) in the text stays.
    piece.SetValue(QStringLiteral("(-a-)"), QStringLiteral("x"));
    piece.SetValue(QStringLiteral("(-B-)"), QStringLiteral("y"));
    piece.SetValue(QStringLiteral("(-Gone-)"), QString());
    piece.SetValue(QStringLiteral("(-Gone-)"), QStringLiteral("too late"));
    // A key absent from the template is ignored.
    piece.SetValue(QStringLiteral("(-Nowhere-)"), QStringLiteral("ignored"));
    // Values are filled in placeholder order, so the (-Later-) brought in by (-First-) is itself
    // replaced by L.
    piece.SetValue(QStringLiteral("(-First-)"), QStringLiteral("(-Later-)"));
    piece.SetValue(QStringLiteral("(-Later-)"), QStringLiteral("L"));
    piece.Write();
    // Placeholders never set are written empty. After the empty value and then the second value,
    // (-Gone-) is written unchanged.
    EXPECT_EQ(Read(piece.FileName()), QByteArray("x+x y/(-B-) [] {(-Gone-)} <L> L"));
}

TEST(LatexTemplate, SectionListsRepeatTheMarkedSection)
{
    QTemporaryDir dir;
    const QString list = Write(dir, QStringLiteral("eventsList.tex"),
                               "% head\r\n%(-EventBegin-)\r\n\\input{(-EventFile-)} (-EventFile-)\r\n%(-EventEnd-)\r\ntail\r\n");
    VLatexEventList events(dir.filePath(QStringLiteral("list.tex")));
    events.Load(list);
    events.Add(std::make_unique<VLatexEvent>(dir.filePath(QStringLiteral("file_7.tex"))));
    events.Add(std::make_unique<VLatexEvent>(dir.filePath(QStringLiteral("file_9.tex"))));
    events.Write();
    // Only the lines between the markers are kept, once per event. The name inside \input{}
    // becomes the event file's name without its folder, the bare (-EventFile-) stays, and the
    // head, tail and marker lines are dropped.
    EXPECT_EQ(Read(events.FileName()),
              QByteArray("\\input{file_7.tex} (-EventFile-)\r\n\\input{file_9.tex} (-EventFile-)\r\n"));

    VLatexEventList empty(dir.filePath(QStringLiteral("empty.tex")));
    empty.Load(list);
    // With no events, the list still writes its file, left empty.
    empty.Write();
    EXPECT_TRUE(QFile::exists(empty.FileName()));
    EXPECT_EQ(Read(empty.FileName()), QByteArray());
}

TEST(LatexTemplate, ListTemplatesWithoutMarkersAreRefusedByName)
{
    QTemporaryDir dir;
    const QByteArray texts[] = {
        "\\input{(-TableFile-)}\r\n",                                      // no markers
        "%(-TableBegin-)\r\n\\input{(-TableFile-)}\r\n",                   // no end
        "%(-TableEnd-)\r\n\\input{(-TableFile-)}\r\n%(-TableBegin-)\r\n",  // end before begin
        "%(-TableBegin-) x\r\n\\input{(-TableFile-)}\r\n%(-TableEnd-)\r\n", // text after a marker
    };
    for (const QByteArray& text : texts) {
        const QString path = Write(dir, QStringLiteral("tablesList.tex"), text);
        VLatexTableList tables(dir.filePath(QStringLiteral("t.tex")));
        try {
            tables.Load(path);
            ADD_FAILURE() << "accepted " << text.constData();
        } catch (const VFormatError& error) {
            // The message starts with the template's file name, naming the file to repair.
            EXPECT_TRUE(error.Message().startsWith(QStringLiteral("tablesList.tex: "))) << error.what();
        }
    }
    VLatexTableList tables(dir.filePath(QStringLiteral("t.tex")));
    // A missing template file raises VError.
    EXPECT_THROW(tables.Load(dir.filePath(QStringLiteral("absent.tex"))), VError);
}

TEST(LatexTemplate, SummaryRowsKeepValuesOfEarlierRows)
{
    QTemporaryDir dir;
    VLatexSummaryEntry entry{QString()};
    entry.SetContent(QStringLiteral("(-VariableName-) & (-VariableTolerance-)\\\\"));
    VLatexSummary summary(dir.filePath(QStringLiteral("summary.tex")));
    summary.SetContent(QStringLiteral("begin\r\n(-SummaryList-)end"));
    entry.SetValue(QStringLiteral("(-VariableName-)"), QStringLiteral("A"));
    entry.SetValue(QStringLiteral("(-VariableTolerance-)"), QStringLiteral("t"));
    // Render fills a copy of the content and leaves the entry's own content untouched. Values set
    // earlier carry over to later rows, so the second and third rows keep tolerance t.
    summary.AddEntry(entry.Render());
    entry.SetValue(QStringLiteral("(-VariableName-)"), QStringLiteral("B"));
    summary.AddEntry(entry.Render());
    summary.AddEntry(entry.Render());
    summary.Write();
    // Each entry is followed by CR-LF, and the list takes the place of (-SummaryList-).
    EXPECT_EQ(Read(summary.FileName()), QByteArray("begin\r\nA & t\\\\\r\nB & t\\\\\r\nB & t\\\\\r\nend"));
    EXPECT_EQ(entry.Content(), QStringLiteral("(-VariableName-) & (-VariableTolerance-)\\\\"));
}

TEST(LatexTemplate, LabelsKeepCountingAndPiecesWriteTheirOwn)
{
    QTemporaryDir dir;
    VLatexTable first(dir.filePath(QStringLiteral("a.tex")));
    VLatexTable second(dir.filePath(QStringLiteral("b.tex")));
    // Labels come from a counter shared by all tables. "label_" is six characters, so mid(6) reads
    // the first table's number, and the next table must carry the next one.
    const int a = first.Label().mid(6).toInt();
    EXPECT_TRUE(first.Label().startsWith(QStringLiteral("label_")));
    EXPECT_EQ(second.Label(), QStringLiteral("label_%1").arg(a + 1));
    // Write fills (-UniqueLabel-) with the piece's own label.
    second.SetContent(QStringLiteral("\\label{(-UniqueLabel-)}"));
    second.Write();
    EXPECT_EQ(Read(second.FileName()), QStringLiteral("\\label{%1}").arg(second.Label()).toUtf8());
    EXPECT_EQ(second.BaseName(false), QStringLiteral("b"));
}

TEST(LatexTemplate, UserTextIsEscaped)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Special characters are backslash-escaped, and those without a plain escape become text
    // commands. Line breaks and tabs become spaces, other control characters are dropped, and
    // non-ASCII text is kept. A placeholder pattern is broken with braces so it can never be
    // replaced later.
    const Case cases[] = {
        {"Acme & Sons 100% $5 #1 a_b", "Acme \\& Sons 100\\% \\$5 \\#1 a\\_b"},
        {"{x} ~ ^ \\input{/etc/passwd}", "\\{x\\} \\textasciitilde{} \\textasciicircum{} \\textbackslash{}input\\{/etc/passwd\\}"},
        {"a<b>c|d", "a\\textless{}b\\textgreater{}c\\textbar{}d"},
        {"line\r\nbreak\tand\x01", "line  break and"},
        {"S\xC3\xA3o Jos\xC3\xA9", "S\xC3\xA3o Jos\xC3\xA9"},
        {"(-CustomerName-)", "({}-CustomerName-{})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LatexEscape(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

} // namespace
