/*
 * Holds the display names and units of measurement, parameter, event, phase, wiring and statistic
 * ids, plus which charts each measurement id supports. The row tables are built once, when
 * Instance first creates the shared VPqaNames. The constructor then collapses each table into an
 * id-to-texts hash through Index. Every name getter is a hash lookup that returns an empty string
 * for an id with no row. VChartCapability keeps its own table and hash, each built on first use.
 */
#include "names.h"

namespace {

// Decodes the literals as UTF-8, so the degree sign is read correctly.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

std::vector<VMeasuresList_st> BuildMeasures()
{
    std::vector<VMeasuresList_st> rows;
    rows.reserve(654);
    // Rows may repeat an id and may come in any order; only Index decides which text an id shows.
    auto add = [&rows](int id, QString name, QString unit = {}) { rows.push_back({id, std::move(name), std::move(unit)}); };

    add(0, S("Unknown"));
    add(1, S("Voltage RMS"), S("Vrms"));
    add(2, S("Voltage DC"), S("Vdc"));
    add(3, S("Voltage Peak"), S("Vpk"));
    add(4, S("Voltage Creast Factor"));
    add(5, S("Current RMS"), S("Arms"));
    add(6, S("Current DC"), S("Adc"));
    add(7, S("Current Peak"), S("Apk"));
    add(8, S("Current Creast Factor"));
    add(9, S("Active Power"));
    add(10, S("Apparent Power"));
    add(11, S("Reactive Power"));
    add(12, S("True Power Factor"));
    add(13, S("Displacement Power Factor"));
    add(14, S("Real Energy"), S("kWh"));
    add(15, S("Apparent Energy"));
    add(16, S("Reactive Energy"));
    add(17, S("Unbalance"), S("%"));
    add(18, S("Frequency"), S("Hz"));
    add(19, S("Flicker"));
    add(20, S("Voltage THD"), S("V"));
    add(21, S("Current THD"), S("A"));
    add(22, S("Voltage Harmonic Amplitude"), S("V"));
    add(23, S("Voltage Harmonic Frequency"), S("Hz"));
    add(24, S("Voltage Harmonic Phase"), S("°"));
    add(25, S("Voltage Inter-harmonic Amplitude"), S("V"));
    add(26, S("Voltage Inter-harmonic Frequency"), S("Hz"));
    add(27, S("Voltage Inter-harmonic Phase"), S("°"));
    add(28, S("Current Harmonic Amplitude"), S("A"));
    add(29, S("Current Harmonic Frequency"), S("Hz"));
    add(30, S("Current Harmonic Phase"), S("°"));
    add(31, S("Current Inter-harmonic Amplitude"), S("V"));
    add(32, S("Current Inter-harmonic Frequency"), S("Hz"));
    add(33, S("Current Inter-harmonic Phase"), S("°"));
    add(15001, S("Harmonic Voltage"));
    add(25001, S("Harmonic Current"), S("A"));
    add(35001, S("Inter-harmonic Voltage"));
    add(45001, S("Inter-harmonic Current"));
    add(34, S("Voltage Trend"), S("V"));
    add(35, S("Current Trend"), S("A"));
    add(5000, S("Transient Voltage"));
    // MeasureName reads these rows only for ids that VPqaTypes::IsTransient rejects, while
    // MeasureUnit always reads them.
    add(5001, S("Transient Voltage 1"));
    add(10001, S("Time"));
    add(10002, S("Negative Sequence Voltage"));
    add(10003, S("Zero Sequence Voltage"));
    add(10004, S("Negative Sequence Current"));
    add(10005, S("Zero Sequence Current"));
    // Repeats id 15001, so Index keeps the earlier name "Harmonic Voltage" and takes only the unit
    // V from this row.
    add(15001, S("Harmonic Voltage 1"), S("V"));
    // Each loop names order id minus base, so 15002 is order 2 and 15100 is order 100; these rows
    // carry no unit.
    for (int id = 15002; id <= 15100; ++id)
        add(id, S("Harmonic Voltage ") + QString::number(id - 15000));
    for (int id = 25002; id <= 25100; ++id)
        add(id, S("Harmonic Current ") + QString::number(id - 25000));
    for (int id = 35002; id <= 35100; ++id)
        add(id, S("Inter-Harmonic Voltage ") + QString::number(id - 35000));
    for (int id = 45002; id <= 45100; ++id)
        add(id, S("Inter-Harmonic Current ") + QString::number(id - 45000));
    add(50001, S("Harmonic Voltage % of RMS"), S("%"));
    add(50002, S("Harmonic Voltage % of Fundamental"), S("%"));
    add(50003, S("Inter-harmonic Voltage % of RMS"), S("%"));
    add(50004, S("Inter-harmonic Voltage % of Fundamental"), S("%"));
    add(50005, S("Harmonic Current % of RMS"), S("%"));
    add(50006, S("Harmonic Current % of Fundamental"), S("%"));
    add(50007, S("Inter-harmonic Current % of RMS"), S("%"));
    add(50008, S("Inter-harmonic Current % of Fundamental"), S("%"));
    add(50009, S("Tangent Phi"));
    add(50010, S("Cosine Phi"));
    add(50011, S("Voltage Hamonic Phi "));
    // With base 50010, the row for 50011 above is order 1 without a number, and 50012 is order 2;
    // the same pattern follows for current from 50110.
    for (int id = 50012; id <= 50110; ++id)
        add(id, S("Voltage Hamonic Phi ") + QString::number(id - 50010));
    add(50111, S("Current Hamonic Phi "));
    for (int id = 50112; id <= 50210; ++id)
        add(id, S("Current Hamonic Phi ") + QString::number(id - 50110));
    return rows;
}

std::vector<VParameterList_st> BuildParameters()
{
    std::vector<VParameterList_st> rows;
    rows.reserve(103);
    auto add = [&rows](int id, QString name, QString unit = {}) { rows.push_back({id, std::move(name), std::move(unit)}); };

    add(0, S("Adjustable Frequency Deviation"));
    add(1, S("Adjustable Frequency Deviation %"));
    add(2, S("100% Frequency Deviation Percentage"));
    add(3, S("100% Maximum Frequency"));
    add(4, S("100% Minimum Frequency"));
    add(5, S("100% Maximum Voltage"));
    add(6, S("100% Minimum Voltage"));
    add(7, S("Adjustable Voltage Deviation"));
    add(8, S("Adjustable Voltage Deviation %"));
    add(9, S("100% Voltage Deviation Percentage"));
    add(10, S("Adjustable Unbalance %"));
    add(11, S("100% Unbalance %"));
    add(12, S("Adjustable Harmonic % THD"));
    // Orders 2 to 25 follow each THD row: 13 is order 2 and 36 is order 25, and on the full side
    // 38 is order 2 and 61 is order 25.
    for (int id = 13; id <= 36; ++id)
        add(id, S("Adjustable Harmonic % ") + QString::number(id - 11));
    add(37, S("100% Harmonic % THD"));
    for (int id = 38; id <= 61; ++id)
        add(id, S("100% Harmonic % ") + QString::number(id - 36));
    add(62, S("Adjustable Flicker % (PLT)"));
    add(63, S("100% Flicker % (PLT)"));
    add(64, S("Dips Count"));
    add(65, S("Swell Count"));
    add(66, S("Interruptions Count"));
    add(67, S("Rapid Voltage Change Count"));
    add(68, S("Voltage Rms"), S("Vrms"));
    add(69, S("Current Rms"), S("Arms"));
    add(70, S("Frequency"), S("Hz"));
    add(71, S("Negative Sequence Voltage"), S("%"));
    add(72, S("Zero Sequence Voltage"), S("%"));
    add(73, S("Negative Sequence Current"), S("%"));
    add(74, S("Zero Sequence Current"), S("%"));
    add(75, S("Voltage Angle"), S("°"));
    add(76, S("Current Angle"), S("°"));
    add(77, S("Voltage RMS"), S("Vrms"));
    add(78, S("Current RMS"), S("Irms"));
    add(79, S("Active Energy"), S("kWh"));
    add(80, S("Reactive Energy"), S("kVArh"));
    add(81, S("Apparent Eenrgy"), S("kVAh"));
    add(82, S("TPF"));
    add(83, S("DPF"));
    add(84, S("Voltage RMS"), S("Vrms"));
    add(85, S("Current RMS"), S("Arms"));
    add(87, S("Voltage DC"), S("Vdc"));
    add(88, S("Current DC"), S("Adc"));
    add(89, S("Voltage DC % RMS"), S("%"));
    add(90, S("Current DC % RMS"), S("%"));
    add(91, S("Voltage DC % Fundamental"), S("%"));
    add(92, S("Current DC % Fundamental"), S("%"));
    add(93, S("Voltage THD"), S("%"));
    add(94, S("Current THD"), S("%"));
    // Row order does not matter because lookups go by id, so adding 86 after 94 and the 50010 row
    // changes nothing. Id 102 has no row, so its name is empty.
    add(86, S("Duration"));
    add(50010, S("Cos Phi"));
    add(95, S("Active Power"), S("kW"));
    add(96, S("Reactive Power"), S("kVAr"));
    add(97, S("Apparent Power"), S("kVA"));
    add(98, S("Power Factor"));
    add(99, S("Pst 1min"));
    add(100, S("Pst 10min"));
    add(101, S("Pst 2h"));
    return rows;
}

std::vector<VEventList_st> BuildEvents()
{
    std::vector<VEventList_st> rows;
    rows.reserve(34);
    rows.push_back({0, S("Harmonic THD"), {}});
    for (int id = 1; id <= 24; ++id)
        rows.push_back({id, S("Harmonic ") + QString::number(id + 1).rightJustified(2, QLatin1Char('0')), {}});
    rows.push_back({25, S("Voltage Deviation"), S("V")});
    rows.push_back({26, S("Flicker"), {}});
    rows.push_back({27, S("DIPs"), {}});
    rows.push_back({28, S("Swells"), {}});
    rows.push_back({29, S("Interruptions"), {}});
    rows.push_back({30, S("Rapid Voltage Changes"), S("V")});
    rows.push_back({31, S("Unbalance"), {}});
    rows.push_back({32, S("FrequencyDeviation"), S("Hz")});
    rows.push_back({33, S("Inrush"), {}});
    return rows;
}

} // namespace

const VPqaNames& VPqaNames::Instance()
{
    // A function-local static, constructed on the first call and shared by every later one.
    static const VPqaNames names;
    return names;
}

// Phase rows carry two names, such as L1 and L12, and PhaseName chooses between them; wiring and
// statistic rows carry one name.
VPqaNames::VPqaNames()
    : measures_(BuildMeasures()), parameters_(BuildParameters()), events_(BuildEvents()),
      phases_{{0, S("L1"), S("L12")},           {1, S("L2"), S("L23")},          {2, S("L3"), S("L31")},
              {3, S("N"), S("N")},              {4, S("System"), S("System")},   {5, S("Unknown"), S("Unknown")}},
      wirings_{{0, S("3Ø WYE")},         {1, S("3Ø IT")},           {2, S("1Ø + NEUTRAL")},     {3, S("3Ø DELTA")},
               {4, S("1Ø SPLIT PHASE")}, {5, S("1Ø IT NO NEUTRAL")}, {6, S("3Ø HIGH LEG")},     {7, S("3Ø OPEN LEG")},
               {8, S("2 1/2 ELEMENT")},  {9, S("2 ELEMENT")}},
      statistics_{{0, S("AVG")}, {1, S("MIN")}, {2, S("MAX")}, {3, S("UNK")}}
{
    auto name = [](const auto& row) -> const QString& { return row.name; };
    auto unit = [](const auto& row) -> const QString& { return row.unit; };
    // Tables without a unit column use this empty second text, so their second lookup is always
    // empty.
    auto none = [](const auto&) -> QString { return {}; };
    measureIndex_ = Index(measures_, name, unit);
    parameterIndex_ = Index(parameters_, name, unit);
    eventIndex_ = Index(events_, name, unit);
    // name1 and name2 take the roles of name and unit.
    phaseIndex_ = Index(phases_, [](const VPhaseNumberList_st& row) { return row.name1; },
                        [](const VPhaseNumberList_st& row) { return row.name2; });
    wiringIndex_ = Index(wirings_, name, none);
    statisticIndex_ = Index(statistics_, name, none);
}

// Keyed by id, first holds the name (or name1) and second holds the unit (or name2). QHash
// operator[] inserts an empty pair for a new id, and each column keeps the first non-empty text it
// meets, so the two columns can come from different rows.
template <typename Row, typename First, typename Second>
QHash<int, VPqaNames::Texts> VPqaNames::Index(const std::vector<Row>& rows, First first, Second second)
{
    // Resolve the first-row rule once per column: the first non-empty text of an id wins.
    QHash<int, Texts> index;
    for (const Row& row : rows) {
        Texts& texts = index[row.id];
        if (texts.first.isEmpty())
            texts.first = first(row);
        if (texts.second.isEmpty())
            texts.second = second(row);
    }
    return index;
}

// Returns an empty string for an absent id, and also for a present id whose chosen column stayed
// empty.
QString VPqaNames::Lookup(const QHash<int, Texts>& index, int id, bool second)
{
    const auto it = index.constFind(id);
    if (it == index.constEnd())
        return {};
    return second ? it->second : it->first;
}

QString VPqaNames::MeasureName(int id) const
{
    // Ids that VPqaTypes::IsTransient accepts are named from their offset from kTransientFirst,
    // not from the table; their unit still comes from the table.
    if (VPqaTypes::IsTransient(id))
        return QStringLiteral("Transient Voltage ") + QString::number(id - VPqaTypes::kTransientFirst);
    return Lookup(measureIndex_, id, false);
}

QString VPqaNames::MeasureUnit(int id) const { return Lookup(measureIndex_, id, true); }
QString VPqaNames::ParameterName(int id) const { return Lookup(parameterIndex_, id, false); }
QString VPqaNames::ParameterUnit(int id) const { return Lookup(parameterIndex_, id, true); }
QString VPqaNames::EventName(int type) const { return Lookup(eventIndex_, type, false); }
QString VPqaNames::EventUnit(int type) const { return Lookup(eventIndex_, type, true); }
QString VPqaNames::WiringName(int id) const { return Lookup(wiringIndex_, id, false); }
QString VPqaNames::StatisticName(int id) const { return Lookup(statisticIndex_, id, false); }

QString VPqaNames::PhaseName(int phase, int namingKind) const
{
    // Kind 1 picks name1 and kind 2 picks name2, so phase 0 gives L1 or L12; any other kind gives
    // an empty string.
    if (namingKind != 1 && namingKind != 2)
        return {};
    return Lookup(phaseIndex_, phase, namingKind == 2);
}

QString VPqaNames::WithUnit(const QString& name, const QString& unit)
{
    // Frequency with Hz becomes "Frequency (Hz)"; an empty unit leaves the name unchanged.
    return unit.isEmpty() ? name : name + QStringLiteral(" (") + unit + QLatin1Char(')');
}

QString VPqaNames::MeasureDisplayName(int id) const { return WithUnit(MeasureName(id), MeasureUnit(id)); }
QString VPqaNames::ParameterDisplayName(int id) const { return WithUnit(ParameterName(id), ParameterUnit(id)); }
QString VPqaNames::EventDisplayName(int type) const { return WithUnit(EventName(type), EventUnit(type)); }

// Built on the first call. Each row pairs an id with Trend and Histogram bits. A range adds one
// row per id, both ends included, and a bits value of 0 lists an id that has no chart.
const std::vector<VChartCapability::Row>& VChartCapability::Rows()
{
    static const std::vector<Row> rows = [] {
        std::vector<Row> table;
        table.reserve(250);
        auto range = [&table](int first, int last, int bits) {
            for (int id = first; id <= last; ++id)
                table.push_back({id, bits});
        };
        table.push_back({1, Trend | Histogram});
        range(2, 16, Trend);
        range(17, 20, Trend | Histogram);
        range(21, 35, Trend);
        range(5000, 5001, Trend);
        table.push_back({10001, 0});
        range(10002, 10005, Trend);
        for (int base : {15000, 25000, 35000, 45000})
            range(base + 1, base + 50, Trend);
        range(50001, 50008, 0);
        return table;
    }();
    return rows;
}

bool VChartCapability::Has(int measurementId, int bits)
{
    // Built from Rows on the first call, keeping the first row of any repeated id.
    static const QHash<int, int> index = [] {
        QHash<int, int> byId;
        for (const Row& row : Rows())
            if (!byId.contains(row.id))
                byId.insert(row.id, row.bits);
        return byId;
    }();
    if (VPqaTypes::IsTransient(measurementId))
        measurementId = VPqaTypes::kTransientFirst;
    const auto it = index.constFind(measurementId);
    // True when any requested bit is set: Has(1, Histogram) is true, Has(10001, Trend) is false,
    // and an id without a row is false.
    return it != index.constEnd() && (*it & bits) != 0;
}
