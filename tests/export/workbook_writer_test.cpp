// Both workbook writers, checked by reading their files back with python3-xlrd (.xls), python3-openpyxl
// (.xlsx) and LibreOffice.
#include "export/workbook_writer.h"
#include "model/errors.h"
#include "workbook_peers.h"
#include "workbook_sample.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every test below runs once per workbook format. GetParam picks both the writer made by
// VWorkbookWriter::Create and the file extension, so one test body covers .xls and .xlsx.
class WorkbookWriter : public ::testing::TestWithParam<VWorkbookFormat> {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp stops the test before its body, so no test writes into an
        // invalid temporary directory.
        ASSERT_TRUE(dir_.isValid());
        // Points GRIDSCOPE_TEMP_DIR at a tmp folder inside dir_, which QTemporaryDir removes with
        // the rest. TearDown unsets the variable so it does not reach later tests.
        qputenv("GRIDSCOPE_TEMP_DIR", QFile::encodeName(dir_.filePath(QStringLiteral("tmp"))));
    }
    void TearDown() override { qunsetenv("GRIDSCOPE_TEMP_DIR"); }

    // Xls gets ".xls"; any other format gets ".xlsx".
    QString Extension() const { return GetParam() == VWorkbookFormat::Xls ? QStringLiteral(".xls") : QStringLiteral(".xlsx"); }
    QString Path(const QString& base) const { return dir_.filePath(base + Extension()); }

    // Makes a fresh writer on each call, so two files written in one test share no writer state,
    // and returns the saved path for the readers.
    QString Write(const VSampleWorkbook& workbook, const QString& base)
    {
        const QString file = Path(base);
        const auto writer = VWorkbookWriter::Create(GetParam());
        WriteSample(*writer, workbook);
        writer->Save(file);
        return file;
    }

    QTemporaryDir dir_;
};

TEST_P(WorkbookWriter, PythonReaderReadsEveryStyleTextNumberAndWidth)
{
    const VSampleWorkbook sample = StyleSample();
    // Round trip: the real writer writes the style sample, the Python peer reads the file back,
    // and the result is compared with the sample it came from.
    const auto sheets = ReadWithPythonPeer(Write(sample, QStringLiteral("styles")));
    ASSERT_TRUE(sheets);
    ExpectSameWorkbook(sample, *sheets, GetParam());
}

TEST_P(WorkbookWriter, PythonReaderReadsManyAndLongTexts)
{
    const VSampleWorkbook sample = ManyStringsSample();
    const auto sheets = ReadWithPythonPeer(Write(sample, QStringLiteral("strings")));
    ASSERT_TRUE(sheets);
    ExpectSameWorkbook(sample, *sheets, GetParam());
}

TEST_P(WorkbookWriter, LibreOfficeShowsTheCellsWithTheirFormats)
{
    if (!HasLibreOffice())
        GTEST_SKIP() << "soffice is not installed";
    VSampleWorkbook sample = StyleSample();
    // Appends the many-strings sheets after the style sheets, so one file and one LibreOffice run
    // carry both samples.
    for (VSampleSheet& sheet : ManyStringsSample())
        sample.push_back(std::move(sheet));
    const QString file = Write(sample, QStringLiteral("shown"));
    const QString work = dir_.filePath(QStringLiteral("libreoffice"));
    ASSERT_TRUE(QDir().mkpath(work));
    const auto shown = ReadWithLibreOffice(file, work);
    ASSERT_TRUE(shown);
    ExpectSameTexts(sample, *shown, GetParam());
}

TEST_P(WorkbookWriter, WorkbookWithoutSheetsOpens)
{
    const auto sheets = ReadWithPythonPeer(Write({}, QStringLiteral("nothing")));
    ASSERT_TRUE(sheets);
    // .xlsx needs at least one sheet, which the writer adds empty.
    EXPECT_EQ(sheets->size(), GetParam() == VWorkbookFormat::Xls ? 0u : 1u);
}

TEST_P(WorkbookWriter, LastRowAndColumnAreTheFormatsLimits)
{
    const auto writer = VWorkbookWriter::Create(GetParam());
    // The last valid indexes are one below the writer's own limits, so the test follows whatever
    // MaxRows and MaxColumns the format reports.
    const int lastRow = writer->MaxRows() - 1;
    const int lastColumn = writer->MaxColumns() - 1;
    // The width range covers only the last column, so a width at the edge of the sheet is written
    // and read back too.
    VSampleSheet sheet{QStringLiteral("Edges"), 8, {{lastColumn, lastColumn, 3000}}, {}};
    // One cell in each corner, listed row by row and left to right, which is the order the writer
    // accepts cells in.
    sheet.cells = {{0, 0, 1.5, VCellStyle::Number},
                   {0, lastColumn, QStringLiteral("last column"), VCellStyle::Plain},
                   {lastRow, 0, QStringLiteral("last row"), VCellStyle::Heading},
                   {lastRow, lastColumn, 2.25, VCellStyle::Plain}};
    WriteSample(*writer, {sheet});
    const QString file = Path(QStringLiteral("edges"));
    writer->Save(file);
    const auto sheets = ReadWithPythonPeer(file);
    ASSERT_TRUE(sheets);
    ExpectSameWorkbook({sheet}, *sheets, GetParam());
}

TEST_P(WorkbookWriter, CellsOutsideTheSheetOrOutOfOrderAreRefused)
{
    const auto writer = VWorkbookWriter::Create(GetParam());
    EXPECT_THROW(writer->WriteNumber(0, 0, 1.0), VError) << "no sheet yet";
    writer->AddSheet(QStringLiteral("Sheet"));
    const int rows = writer->MaxRows();
    const int columns = writer->MaxColumns();
    // Each entry lies just outside the sheet or far beyond it. A row equal to MaxRows or a column
    // equal to MaxColumns is the first invalid index above, and -1 the first below zero.
    const struct {
        int row;
        int column;
    } outside[] = {{rows, 0}, {0, columns}, {-1, 0}, {0, -1}, {rows + 100000, columns + 5}};
    for (const auto& cell : outside) {
        EXPECT_THROW(writer->WriteNumber(cell.row, cell.column, 1.0), VError) << cell.row << "," << cell.column;
        EXPECT_THROW(writer->WriteString(cell.row, cell.column, QStringLiteral("x")), VError) << cell.row << "," << cell.column;
    }
    // The loop above already requires the throw; this block only checks the message. The message
    // must name the row limit in English number format, e.g. a limit of 65536 must appear as
    // "65,536".
    try {
        writer->WriteNumber(rows, 0, 1.0);
    } catch (const VError& error) {
        EXPECT_TRUE(error.Message().contains(QLocale(QLocale::English).toString(rows))) << error.what();
    }
    // A width range is refused when its last column is past the sheet and when its first column is
    // greater than its last.
    EXPECT_THROW(writer->SetColumnWidth(0, columns, 2000), VError);
    EXPECT_THROW(writer->SetColumnWidth(3, 2, 2000), VError);

    // From here the writer holds cell (5,5), and each later cell must come after it: further right
    // in the same row, or in a lower row.
    writer->WriteNumber(5, 5, 1.0);
    EXPECT_THROW(writer->WriteNumber(5, 5, 2.0), VError) << "the same cell twice";
    EXPECT_THROW(writer->WriteNumber(5, 4, 2.0), VError) << "a column to the left";
    EXPECT_THROW(writer->WriteString(4, 9, QStringLiteral("x")), VError) << "a row above";
    EXPECT_THROW(writer->SetColumnWidth(0, 0, 2000), VError) << "widths come before the cells";
    // 32767 characters is the longest accepted text. One more is refused, and the next line writes
    // exactly the limit.
    EXPECT_THROW(writer->WriteString(6, 0, QString(32768, QLatin1Char('x'))), VError) << "longer than a cell holds";
    writer->WriteString(6, 0, QString(32767, QLatin1Char('x')));
    // Writes after the refused calls still succeed and Save still runs, so a refusal leaves the
    // writer usable.
    writer->WriteNumber(6, 1, 3.0);
    writer->Save(Path(QStringLiteral("refused")));
}

TEST_P(WorkbookWriter, SheetNamesFollowTheSpreadsheetRules)
{
    const auto writer = VWorkbookWriter::Create(GetParam());
    writer->AddSheet(QStringLiteral("Events"));
    // The refused names are: empty; 32 characters; each of [ ] : * ? / \; an apostrophe at the
    // start or at the end; "History"; and "EVENTS", which differs from the existing "Events" only
    // in case.
    const QString refused[] = {
        QString(),
        QString(32, QLatin1Char('a')),
        QStringLiteral("a[b"),
        QStringLiteral("a]b"),
        QStringLiteral("a:b"),
        QStringLiteral("a*b"),
        QStringLiteral("a?b"),
        QStringLiteral("a/b"),
        QStringLiteral("a\\b"),
        QStringLiteral("'quoted"),
        QStringLiteral("quoted'"),
        QStringLiteral("History"),
        QStringLiteral("EVENTS"),
    };
    for (const QString& name : refused) {
        try {
            writer->AddSheet(name);
            // Reached only when AddSheet did not throw.
            ADD_FAILURE() << name.toStdString() << " was accepted";
        } catch (const VError& error) {
            EXPECT_FALSE(error.Message().isEmpty());
        }
    }
    // 31 characters pass where 32 were refused. An inner apostrophe, parentheses, & and a comma
    // are allowed as well.
    writer->AddSheet(QString(31, QChar(0x6D4B)));
    writer->AddSheet(QStringLiteral("It's (1) & more, ok"));
    // Goes to the sheet added last, which the readback then expects to hold exactly one cell.
    writer->WriteString(0, 0, QStringLiteral("after the refused names"));
    const QString file = Path(QStringLiteral("names"));
    writer->Save(file);
    const auto sheets = ReadWithPythonPeer(file);
    ASSERT_TRUE(sheets);
    // Events plus the two accepted names make three sheets, so no refused name left a sheet
    // behind.
    ASSERT_EQ(sheets->size(), 3u);
    EXPECT_EQ(sheets->at(1).name, QString(31, QChar(0x6D4B)));
    EXPECT_EQ(sheets->at(2).name, QStringLiteral("It's (1) & more, ok"));
    EXPECT_EQ(sheets->at(2).cells.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Formats, WorkbookWriter, ::testing::Values(VWorkbookFormat::Xls, VWorkbookFormat::Xlsx),
                         [](const auto& info) { return info.param == VWorkbookFormat::Xls ? "Xls" : "Xlsx"; });

} // namespace

namespace {

// A full-height sheet outgrows the writer's memory and goes through its temporary file; the
// sheet after it then starts beyond that.
TEST(XlsWorkbookWriter, FullHeightSheetAndTheSheetAfterIt)
{
    // Not a fixture, so the directory and GRIDSCOPE_TEMP_DIR are set up inline, and the variable
    // is unset once Save is done.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("GRIDSCOPE_TEMP_DIR", QFile::encodeName(dir.filePath(QStringLiteral("tmp"))));
    // Every cell gets a distinct value, e.g. value(40000, 3) = 230 + 40 + 3/7 ≈ 270.428571. The
    // sevenths have no short binary form, so the exact comparisons below check the full double.
    const auto value = [](int row, int column) { return 230.0 + row * 0.001 + column / 7.0; };
    const auto writer = VWorkbookWriter::Create(VWorkbookFormat::Xls);
    writer->AddSheet(QStringLiteral("Measurements 1"));
    // Writes MaxRows rows of 8 columns. The readback expects 65536 rows for .xls, so that is
    // 524288 number cells.
    for (int row = 0; row < writer->MaxRows(); ++row) {
        for (int column = 0; column < 8; ++column)
            writer->WriteNumber(row, column, value(row, column), VCellStyle::Number);
    }
    writer->AddSheet(QStringLiteral("Measurements 2"));
    writer->WriteString(2, 3, QStringLiteral("after the big one"));
    const QString file = dir.filePath(QStringLiteral("full.xls"));
    writer->Save(file);
    qunsetenv("GRIDSCOPE_TEMP_DIR");

    QProcess python;
    // The script reads both sheets with xlrd and prints one JSON object. It holds the big sheet's
    // row and column counts, its recorded dimensions and three of its cells, plus the second
    // sheet's name, its one cell and its dimensions.
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"PY(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
big, small = book.sheets()
print(json.dumps(dict(rows=big.nrows, columns=big.ncols, dimensions=[big._dimnrows, big._dimncols],
                      corners=[big.cell_value(0, 0), big.cell_value(65535, 7), big.cell_value(40000, 3)],
                      after=[small.name, small.cell_value(2, 3), small._dimnrows, small._dimncols])))
)PY"),
                                                       file});
    // Allows up to ten minutes for reading the large file.
    ASSERT_TRUE(python.waitForFinished(600000));
    // On a nonzero exit the script's stderr is printed with the failure.
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonObject read = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    EXPECT_EQ(read[QLatin1String("rows")].toInt(), 65536);
    EXPECT_EQ(read[QLatin1String("columns")].toInt(), 8);
    // Dimensions count one past the last used index, so the full sheet reports 65536 by 8.
    EXPECT_EQ(read[QLatin1String("dimensions")].toArray(), (QJsonArray{65536, 8}));
    const QJsonArray corners = read[QLatin1String("corners")].toArray();
    // Exact equality: each double must come back unchanged through the file and the JSON text.
    EXPECT_EQ(corners[0].toDouble(), value(0, 0));
    EXPECT_EQ(corners[1].toDouble(), value(65535, 7));
    EXPECT_EQ(corners[2].toDouble(), value(40000, 3));
    // The single cell at row 2, column 3 gives the second sheet dimensions of 3 rows and 4
    // columns.
    EXPECT_EQ(read[QLatin1String("after")].toArray(), (QJsonArray{QStringLiteral("Measurements 2"), QStringLiteral("after the big one"), 3, 4}));
}

} // namespace
