/*
 * Builds, on first use, the table of every column heading the analyzer writes, plus a hash from
 * heading text to its first row. Families lists groups of headings, each a stem with a unit set, a
 * phase set, an optional order range and optional statistics. AddFamily expands each group in a
 * fixed nesting: unit outermost, then phase, order, and statistic innermost. HeadingIndex runs
 * that expansion and then indexes the result, and both public functions reach the one static index
 * through Index().
 */
#include "csv_headings.h"

#include <QHash>
#include <initializer_list>

namespace {

// Φ, as the analyzer spells tangent and cosine phi and the harmonic phase angles.
const QString kPhi = QStringLiteral("\u03A6");

// A unit suffix and the scale its rows carry; within kVolt, V carries 1.0 and kV carries 1e3.
struct Unit {
    const char* text; // nullptr: the unit-less form
    double scale;
};

// A phase suffix; its phase and namingKind are copied unchanged into every row it produces.
struct PhaseToken {
    const char* text; // nullptr: no phase token (quantities of the whole system)
    int phase;
    int namingKind;
};

using Units = std::initializer_list<Unit>;
using Phases = std::initializer_list<PhaseToken>;

const Units kNoUnit = {{nullptr, 1.0}};
const Units kVolt = {{"V", 1.0}, {"kV", 1e3}, {"MV", 1e6}};
const Units kAmpere = {{"A", 1.0}, {"kA", 1e3}};
const Units kWatt = {{"kW", 1.0}, {"MW", 1e3}, {"GW", 1e6}};
const Units kVoltAmpere = {{"kVA", 1.0}, {"MVA", 1e3}, {"GVA", 1e6}};
const Units kVar = {{"kvar", 1.0}, {"Mvar", 1e3}, {"Gvar", 1e6}};
const Units kWattHour = {{"kWh", 1.0}, {"MWh", 1e3}, {"GWh", 1e6}};
const Units kVoltAmpereHour = {{"kVAh", 1.0}, {"MVAh", 1e3}, {"GVAh", 1e6}};
// The one energy unit below the kilo prefix; the analyzer's table takes it unscaled.
const Units kVoltAmpereHourBase = {{"VAh", 1.0}};
const Units kVarHour = {{"kvarh", 1.0}, {"Mvarh", 1e3}, {"Gvarh", 1e6}};

// The line tokens map to phases 0 to 2 and N maps to 3; the delta tokens reuse 0 to 2 but carry
// namingKind 2.
constexpr PhaseToken kL1 = {"L1", 0, 1}, kL2 = {"L2", 1, 1}, kL3 = {"L3", 2, 1}, kN = {"N", 3, 1};
constexpr PhaseToken kL12 = {"L12", 0, 2}, kL23 = {"L23", 1, 2}, kL31 = {"L31", 2, 2};
constexpr PhaseToken kAll = {"ALL", 4, 1};
// Both tokenless entries add no suffix and use phase 4; they differ only in namingKind.
constexpr PhaseToken kSystem = {nullptr, 4, 1};
constexpr PhaseToken kTimePhase = {nullptr, 4, 0};

const Phases kP7 = {kL1, kL2, kL3, kN, kL12, kL23, kL31};
const Phases kP6 = {kL1, kL2, kL3, kL12, kL23, kL31};
const Phases kP6All = {kL1, kL2, kL3, kL12, kL23, kL31, kAll};
const Phases kL123All = {kL1, kL2, kL3, kAll};
const Phases kLineNeutral = {kL1, kL2, kL3, kN};
const Phases kDelta = {kL12, kL23, kL31};
const Phases kSystemOnly = {kSystem};
const Phases kTimeOnly = {kTimePhase};

// One family of headings: every unit with every phase token, every order (for harmonic stems,
// written "n'th") and, when the stem has them, every statistic token.
struct Family {
    QString stem;
    Units units;
    Phases phases;
    bool statistics;
    int measurementId; // harmonic stems: the base, to which the order is added
    int firstOrder = 0; // 0: no order token
    int lastOrder = 0;
};

struct StatisticToken {
    const char* text;
    int statistic;
};
// Array order sets the row order under one heading prefix (AVG, MAX, MIN), though the statistic
// codes run 0, 2, 1.
constexpr StatisticToken kStatistics[] = {{"AVG", 0}, {"MAX", 2}, {"MIN", 1}};

// Families are returned in the order their rows enter the table, so a heading made by two families
// resolves to the earlier one. A stem may repeat with different unit lists, as Energy does with
// kWh, kVAh and kvarh; the units keep those headings apart.
std::vector<Family> Families()
{
    const QString vHarmPhi = QStringLiteral("VHarm") + kPhi;
    const QString iHarmPhi = QStringLiteral("IHarm") + kPhi;
    return {
        {QStringLiteral("TIME"), kNoUnit, kTimeOnly, false, 10001},
        {QStringLiteral("VRMS"), kVolt, kP7, true, 1},
        {QStringLiteral("VDC"), kVolt, kP7, true, 2},
        {QStringLiteral("VCF"), kNoUnit, kP7, true, 4},
        {QStringLiteral("VTHD"), kNoUnit, kP7, true, 20},
        {QStringLiteral("IRMS"), kAmpere, kP7, true, 5},
        {QStringLiteral("IDC"), kAmpere, kP7, true, 6},
        {QStringLiteral("ICF"), kNoUnit, kP7, true, 8},
        {QStringLiteral("ITHD"), kNoUnit, kP7, true, 21},
        {QStringLiteral("VNEG"), kNoUnit, kSystemOnly, true, 10002},
        {QStringLiteral("VZERO"), kNoUnit, kSystemOnly, true, 10003},
        {QStringLiteral("INEG"), kNoUnit, kSystemOnly, true, 10004},
        {QStringLiteral("IZERO"), kNoUnit, kSystemOnly, true, 10005},
        {QStringLiteral("FREQ"), kNoUnit, kSystemOnly, true, 18},
        {QStringLiteral("P"), kWatt, kP6All, true, 9},
        {QStringLiteral("S"), kVoltAmpere, kP6All, true, 10},
        {QStringLiteral("Q"), kVar, kP6All, true, 11},
        {QStringLiteral("TPF"), kNoUnit, kP6All, true, 12},
        {QStringLiteral("PF"), kNoUnit, kP6All, true, 12},
        {QStringLiteral("DPF"), kNoUnit, kP6, true, 13},
        {QStringLiteral("tan") + kPhi, kNoUnit, kP6All, true, 50009},
        {QStringLiteral("cos") + kPhi, kNoUnit, kP6All, true, 50010},
        {QStringLiteral("Energy"), kWattHour, kP6All, false, 14},
        {QStringLiteral("Energy"), kVoltAmpereHour, kP6All, false, 15},
        {QStringLiteral("Energy"), kVarHour, kP6All, false, 16},
        {QStringLiteral("EnergyP"), kWattHour, kP6All, false, 14},
        {QStringLiteral("EnergyS"), kVoltAmpereHour, kP6All, false, 15},
        {QStringLiteral("EnergyS"), kVoltAmpereHourBase, kL123All, false, 15},
        {QStringLiteral("EnergyQ"), kVarHour, kP6All, false, 16},
        {QStringLiteral("VHarmonic"), kNoUnit, kP7, true, 15000, 1, 100},
        {QStringLiteral("VHarmonic"), kVolt, kP7, true, 15000, 1, 1},
        {QStringLiteral("IHarmonic"), kNoUnit, kP7, true, 25000, 1, 100},
        {QStringLiteral("IHarmonic"), kAmpere, kP7, true, 25000, 1, 1},
        {QStringLiteral("VInterHarmonic"), kNoUnit, kP7, true, 35000, 1, 100},
        {QStringLiteral("IInterHarmonic"), kNoUnit, kP7, true, 45000, 1, 100},
        {vHarmPhi, kNoUnit, kLineNeutral, true, 50010, 1, 100},
        {vHarmPhi, kNoUnit, kDelta, true, 50010, 2, 100},
        {vHarmPhi, kVolt, kDelta, true, 50010, 1, 1},
        {iHarmPhi, kNoUnit, kLineNeutral, true, 50110, 1, 100},
        {iHarmPhi, kNoUnit, kDelta, true, 50110, 2, 100},
        {iHarmPhi, kVolt, kDelta, true, 50110, 1, 1},
        // The analyzer's table has 42 rows twice over (13,514 rows for 13,472 headings), with
        // identical fields. Which rows is not recorded; the 42 unit-qualified current
        // fundamentals stand in for them. The first row wins a lookup, so repeats never change
        // a result.
        {QStringLiteral("IHarmonic"), kAmpere, kP7, true, 25000, 1, 1},
    };
}

void AddFamily(std::vector<CsvHeader_st>& table, const Family& family)
{
    for (const Unit& unit : family.units) {
        // Without unit text the stem stays bare; with it the unit goes in parentheses, e.g. VRMS
        // with kV gives VRMS(kV).
        const QString stem = unit.text ? family.stem + QLatin1Char('(') + QLatin1String(unit.text) + QLatin1Char(')')
                                       : family.stem;
        for (const PhaseToken& token : family.phases) {
            // A tokenless phase adds nothing, so TIME stays TIME and FREQ gets no phase suffix.
            const QString phased = token.text ? stem + QLatin1Char(' ') + QLatin1String(token.text) : stem;
            const int first = family.firstOrder;
            // Families without an order token run this loop once with order 0, which adds no
            // suffix and leaves the id unchanged.
            const int last = family.firstOrder == 0 ? 0 : family.lastOrder;
            for (int order = first; order <= last; ++order) {
                const QString ordered = order > 0 ? phased + QStringLiteral(" %1'th").arg(order) : phased;
                // For harmonic families the order is added to the base, e.g. VHarmonic at order 5
                // gives id 15005.
                const int id = family.measurementId + order;
                // Families without statistics get one row per heading, with statistic 0.
                if (!family.statistics) {
                    table.push_back({ordered, id, token.phase, token.namingKind, unit.scale, 0});
                    continue;
                }
                // Otherwise there is one row per statistic token: VRMS(kV) L1 at order 0 yields
                // VRMS(kV) L1 AVG, MAX and MIN, each with id 1, phase 0 and scale 1e3.
                for (const StatisticToken& statistic : kStatistics)
                    table.push_back({ordered + QLatin1Char(' ') + QLatin1String(statistic.text), id, token.phase,
                                     token.namingKind, unit.scale, statistic.statistic});
            }
        }
    }
}

struct HeadingIndex {
    std::vector<CsvHeader_st> table;
    QHash<QString, int> first;

    HeadingIndex()
    {
        table.reserve(13514);
        for (const Family& family : Families())
            AddFamily(table, family);
        first.reserve(qsizetype(table.size()));
        // Rows are visited in index order and an existing key is never replaced, so each heading
        // maps to its first row and later repeats are never reached by lookup.
        for (int i = 0; i < int(table.size()); ++i)
            if (!first.contains(table[std::size_t(i)].heading))
                first.insert(table[std::size_t(i)].heading, i);
    }
};

const HeadingIndex& Index()
{
    // A function-local static is built on the first call, its initialization guarded by the
    // language against concurrent first calls. It lives until program exit, so references and
    // pointers into the table stay valid.
    static const HeadingIndex index;
    return index;
}

} // namespace

const std::vector<CsvHeader_st>& CsvHeadingTable()
{
    return Index().table;
}

const CsvHeader_st* FindCsvHeading(const QString& text)
{
    const HeadingIndex& index = Index();
    const auto found = index.first.constFind(text);
    // The result points into the static table; a miss gives nullptr.
    return found == index.first.constEnd() ? nullptr : &index.table[std::size_t(*found)];
}
