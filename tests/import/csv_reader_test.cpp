// The general CSV reader: how lines split into fields and which lines become rows.
#include "csv_test_helpers.h"
#include "import/csv/csv_reader.h"
#include "model/errors.h"

#include <vector>

namespace {

using Rows = std::vector<QStringList>;

// The fixture gives each test a folder, Write to put bytes there, and dir_ for paths of files that
// are never written.
class CsvReader : public CsvFiles {};

// The first kept line sets the width, and later lines of another width are dropped. In "only the
// last comma goes", "a,b,," keeps three fields, so "c,d," with two is dropped. In the last case
// the empty first line has zero fields, so "A,B" and "C" are dropped and only the trailing empty
// line is kept.
TEST_F(CsvReader, SplitsLinesIntoRows)
{
    struct Case {
        const char* name;
        QByteArray text;
        Rows rows;
    };
    const Case cases[] = {
        {"trailing comma", "a,b,\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"only the last comma goes", "a,b,,\nc,d,\n", {{"a", "b", ""}}},
        {"empty fields", "a,,b\n,2,,\n", {{"a", "", "b"}, {"", "2", ""}}},
        {"quoted comma", "\"x,y\",z\n\"say \"\"hi\"\"\",\"\"\n", {{"x,y", "z"}, {"say \"hi\"", ""}}},
        {"text after a closing quote starts a field", "a,b,c\n\"q\"r,s\n", {{"a", "b", "c"}, {"q", "r", "s"}}},
        {"unclosed quote runs to the line end", "a,b\n\"x,y\n1,2\n", {{"a", "b"}, {"1", "2"}}},
        {"blanks and tabs belong to the field", " a ,\tb\n", {{" a ", "\tb"}}},
        {"CR LF, CR and LF end lines", "a,b\rc,d\r\ne,f\ng,h", {{"a", "b"}, {"c", "d"}, {"e", "f"}, {"g", "h"}}},
        {"wrong-width lines dropped", "1,2,3,4,5\n1,2,3,4,5\n1,2,3,4\n1,2,3,4,5\n1,2,3,4,5,6\n",
         {{"1", "2", "3", "4", "5"}, {"1", "2", "3", "4", "5"}, {"1", "2", "3", "4", "5"}}},
        {"empty lines have no field", "a\n\nb\n", {{"a"}, {"b"}}},
        {"empty first line keeps only empty lines", "\nA,B\nC\n\n", {{}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VCsvReader reader;
        // Write returns the path of the file in the fixture folder, and Load is expected to report
        // success for every case.
        EXPECT_TRUE(reader.Load(Write(QStringLiteral("case.csv"), c.text)));
        // ASSERT on the count so the loop below never reads past the expected rows.
        ASSERT_EQ(reader.Count(), int(c.rows.size()));
        for (int i = 0; i < reader.Count(); ++i)
            EXPECT_EQ(reader.Row(i), c.rows[std::size_t(i)]) << "row " << i;
    }
}

// The line "bad" has one field against two, so it is dropped. That leaves three rows, and Line(2)
// is the fourth physical line.
TEST_F(CsvReader, ColumnsAndIndexErrors)
{
    VCsvReader reader;
    reader.Load(Write(QStringLiteral("t.csv"), "TIME,VRMS(V) L1 AVG\n2017/09/01 00:00:00,1.5\nbad\n2017/09/01 00:05:00,2.5\n"));
    ASSERT_EQ(reader.Count(), 3);
    // Column(1) collects field 1 of every kept row, the heading row included.
    EXPECT_EQ(reader.Column(1), QStringList({"VRMS(V) L1 AVG", "1.5", "2.5"}));
    EXPECT_EQ(reader.Line(2), QStringLiteral("2017/09/01 00:05:00,2.5"));
    // -1 and 3 lie just outside the valid rows 0 to 2, and both must throw VRangeError with this
    // exact message.
    for (int index : {-1, 3}) {
        try {
            reader.Row(index);
            ADD_FAILURE() << "row " << index << " was given";
        } catch (const VRangeError& error) {
            EXPECT_EQ(error.Message(), QStringLiteral("Index out of bounds... :("));
        }
    }
    // Column 2 is past the width of two fields.
    EXPECT_THROW(reader.Column(2), VRangeError);
    // A missing file is reported by throwing VFormatError, not by returning false.
    EXPECT_THROW(reader.Load(dir_.filePath(QStringLiteral("missing.csv"))), VFormatError);
}

// The expected encoding follows the bytes. A BOM decides the UTF-16 byte order, and UTF-8 is read
// with or without its BOM. A lone 0xE9, which UTF-8 cannot decode, gives Windows-1252.
TEST_F(CsvReader, Encodings)
{
    const QString phi = QStringLiteral("tan\u03A6 ALL AVG");
    struct Case {
        const char* name;
        QByteArray bytes;
        VCsvEncoding encoding;
        QString heading;
    };
    const QByteArray utf8 = phi.toUtf8();
    QByteArray utf16le("\xFF\xFE");
    QByteArray utf16be("\xFE\xFF");
    // Every character here is one UTF-16 code unit, so each QChar gives two bytes. For example, Φ
    // (U+03A6) becomes A6 03 in little-endian order and 03 A6 in big-endian order.
    for (QChar c : phi + QStringLiteral(",x")) {
        utf16le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        utf16be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    const Case cases[] = {
        {"UTF-8", utf8 + ",x", VCsvEncoding::Utf8, phi},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + utf8 + ",x", VCsvEncoding::Utf8, phi},
        {"UTF-16LE", utf16le, VCsvEncoding::Utf16LE, phi},
        {"UTF-16BE", utf16be, VCsvEncoding::Utf16BE, phi},
        {"Windows-1252", "Temp\xE9rature,x", VCsvEncoding::Cp1252, QStringLiteral("Temp\u00E9rature")},
        {"Windows-1252 high punctuation", "\x80 \x93q\x94,x", VCsvEncoding::Cp1252, QStringLiteral("\u20AC \u201Cq\u201D")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VCsvReader reader;
        reader.Load(Write(QStringLiteral("e.csv"), c.bytes));
        EXPECT_EQ(reader.Encoding(), c.encoding);
        ASSERT_EQ(reader.Count(), 1);
        // The first field must equal the heading, so a BOM left in the text would fail here.
        EXPECT_EQ(reader.Row(0), QStringList({c.heading, "x"}));
    }
}

} // namespace
