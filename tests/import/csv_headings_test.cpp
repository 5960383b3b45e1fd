// The heading table of the RT4410 CSV export: its size, its index and one sample per family.
#include "csv_test_helpers.h"
#include "import/csv/csv_headings.h"
#include "import/csv/rt4410_csv_importer.h"

#include <QSet>

namespace {

// The table is checked against a plain scan. 13514 rows with 13472 distinct headings means 42 rows
// repeat a heading that an earlier row already has.
TEST(CsvHeadings, TableSizeAndIndexAgreeWithAScan)
{
    const std::vector<CsvHeader_st>& table = CsvHeadingTable();
    EXPECT_EQ(table.size(), 13514u);
    QSet<QString> distinct;
    for (const CsvHeader_st& row : table)
        distinct.insert(row.heading);
    EXPECT_EQ(distinct.size(), 13472);

    // The index answers the first row of a scan, and repeated headings carry identical fields.
    QHash<QString, const CsvHeader_st*> firstOf;
    for (const CsvHeader_st& row : table) {
        // Taking a reference into the hash inserts a null entry the first time a heading is seen.
        // A null pointer therefore marks the first occurrence, and each later row with that
        // heading is compared field by field with it.
        const CsvHeader_st*& first = firstOf[row.heading];
        if (!first) {
            first = &row;
            continue;
        }
        EXPECT_EQ(row.measurementId, first->measurementId) << row.heading.toStdString();
        EXPECT_EQ(row.phase, first->phase);
        EXPECT_EQ(row.namingKind, first->namingKind);
        EXPECT_EQ(row.scale, first->scale);
        EXPECT_EQ(row.statistic, first->statistic);
    }
    // FindCsvHeading must return the address of the first row with that heading, not merely an
    // equal row. ASSERT stops at the first mismatch so one broken index cannot flood the output.
    for (auto it = firstOf.cbegin(); it != firstOf.cend(); ++it)
        ASSERT_EQ(FindCsvHeading(it.key()), it.value()) << it.key().toStdString();
}

// Expected fields read off these rows. AVG, MIN and MAX give statistic 0, 1 and 2. L1, L2, L3, N
// and ALL or none give phase 0 to 4, while L12, L23 and L31 give phase 0 to 2 with naming kind 2.
// Harmonic ids add the order, so VHarmonic 2'th is 15002, IHarmonic 100'th is 25100,
// IInterHarmonic 50'th is 45050, VHarmΦ 2'th is 50012 and IHarmΦ 100'th is 50210.
TEST(CsvHeadings, OneSamplePerFamily)
{
    struct Case {
        QString heading;
        int id;
        int phase;
        int kind;
        double scale;
        int statistic;
    };
    // Φ is built from its escape so the encoding of this source file cannot change the characters
    // compared.
    const QString phi = QStringLiteral("\u03A6");
    const Case cases[] = {
        {"TIME", 10001, 4, 0, 1, 0},
        {"VRMS(V) L1 AVG", 1, 0, 1, 1, 0},
        {"VRMS(kV) L12 MAX", 1, 0, 2, 1e3, 2},
        {"VRMS(MV) N MIN", 1, 3, 1, 1e6, 1},
        {"VDC(kV) L31 AVG", 2, 2, 2, 1e3, 0},
        {"VCF L2 MAX", 4, 1, 1, 1, 2},
        {"VTHD L23 MIN", 20, 1, 2, 1, 1},
        {"IRMS(kA) L3 AVG", 5, 2, 1, 1e3, 0},
        {"IDC(A) N MAX", 6, 3, 1, 1, 2},
        {"ICF L12 AVG", 8, 0, 2, 1, 0},
        {"ITHD N MIN", 21, 3, 1, 1, 1},
        {"VNEG AVG", 10002, 4, 1, 1, 0},
        {"VZERO MAX", 10003, 4, 1, 1, 2},
        {"INEG MIN", 10004, 4, 1, 1, 1},
        {"IZERO AVG", 10005, 4, 1, 1, 0},
        {"FREQ MAX", 18, 4, 1, 1, 2},
        {"P(kW) L1 AVG", 9, 0, 1, 1, 0},
        {"P(GW) ALL MIN", 9, 4, 1, 1e6, 1},
        {"S(MVA) L23 MAX", 10, 1, 2, 1e3, 2},
        {"Q(Gvar) L31 AVG", 11, 2, 2, 1e6, 0},
        {"TPF ALL AVG", 12, 4, 1, 1, 0},
        {"PF L2 MIN", 12, 1, 1, 1, 1},
        {"DPF L12 MAX", 13, 0, 2, 1, 2},
        {"tan" + phi + " ALL AVG", 50009, 4, 1, 1, 0},
        {"cos" + phi + " L31 MIN", 50010, 2, 2, 1, 1},
        {"Energy(kWh) ALL", 14, 4, 1, 1, 0},
        {"Energy(MVAh) L1", 15, 0, 1, 1e3, 0},
        {"Energy(Gvarh) L23", 16, 1, 2, 1e6, 0},
        {"EnergyP(MWh) L12", 14, 0, 2, 1e3, 0},
        {"EnergyS(GVAh) ALL", 15, 4, 1, 1e6, 0},
        {"EnergyS(VAh) L1", 15, 0, 1, 1, 0},
        {"EnergyQ(kvarh) L3", 16, 2, 1, 1, 0},
        {"VHarmonic L1 2'th AVG", 15002, 0, 1, 1, 0},
        {"VHarmonic(kV) L23 1'th MAX", 15001, 1, 2, 1e3, 2},
        {"IHarmonic N 100'th MIN", 25100, 3, 1, 1, 1},
        {"IHarmonic(kA) L1 1'th AVG", 25001, 0, 1, 1e3, 0},
        {"VInterHarmonic L31 7'th AVG", 35007, 2, 2, 1, 0},
        {"IInterHarmonic L2 50'th MAX", 45050, 1, 1, 1, 2},
        {"VHarm" + phi + " N 1'th AVG", 50011, 3, 1, 1, 0},
        {"VHarm" + phi + " L12 2'th MIN", 50012, 0, 2, 1, 1},
        {"VHarm" + phi + "(MV) L31 1'th MAX", 50011, 2, 2, 1e6, 2},
        {"IHarm" + phi + " L3 100'th AVG", 50210, 2, 1, 1, 0},
        {"IHarm" + phi + "(V) L23 1'th AVG", 50111, 1, 2, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading.toStdString());
        const CsvHeader_st* row = FindCsvHeading(c.heading);
        // ASSERT ends this case before a null row would be dereferenced below.
        ASSERT_NE(row, nullptr);
        // The stored heading must match exactly, so a lookup that matched loosely would fail here
        // even with the right fields.
        EXPECT_EQ(row->heading, c.heading);
        EXPECT_EQ(row->measurementId, c.id);
        EXPECT_EQ(row->phase, c.phase);
        EXPECT_EQ(row->namingKind, c.kind);
        EXPECT_EQ(row->scale, c.scale);
        EXPECT_EQ(row->statistic, c.statistic);
    }
}

// Lookup is exact. Changed letter case, doubled or outer blanks, a missing unit or statistic, a
// phase the family does not have (VRMS ALL, FREQ L1, DPF ALL), an unlisted unit prefix, orders 0
// and 101, ASCII "Phi" and the empty string all give null.
TEST(CsvHeadings, NearMissesAreNotHeadings)
{
    const QString phi = QStringLiteral("\u03A6");
    const QString misses[] = {
        "vrms(v) l1 avg", "VRMS(V)  L1 AVG", "VRMS(V) L1 AVG ", " VRMS(V) L1 AVG", "VRMS L1 AVG", "VRMS(V) L1",
        "VRMS(V) ALL AVG", "IRMS(MA) L1 AVG", "FREQ L1 AVG", "DPF ALL AVG", "Energy(kWh) ALL AVG", "EnergyS(VAh) L12",
        "VHarmonic L1 0'th AVG", "VHarmonic L1 101'th AVG", "VInterHarmonic(V) L1 1'th AVG",
        "VHarm" + phi + " L12 1'th AVG", "VHarm" + phi + "(V) L1 1'th AVG", "TIME AVG", "tanPhi ALL AVG", "",
    };
    // Each miss is expected to return null, and its text is printed when one does not.
    for (const QString& miss : misses)
        EXPECT_EQ(FindCsvHeading(miss), nullptr) << miss.toStdString();
    // Φ as UTF-8 bytes read through Windows-1252 is still found by the importer.
    EXPECT_EQ(V_RT4410_CsvImporter::FindHeading(QStringLiteral("cos\u00CE\u00A6 L1 AVG")),
              FindCsvHeading("cos" + phi + " L1 AVG"));
}

} // namespace
