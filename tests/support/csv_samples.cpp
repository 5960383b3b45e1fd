// A demo set of RT4410 .csv exports: between them every family of headings, the kilo and mega
// units, the L12/L23/L31 naming, system energies and the three statistics.
#include "samples.h"

#include "rt4410_csv_writer.h"

#include <QDir>
#include <cmath>
#include <cstdint>
#include <functional>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Mixes the seed and the row into one 32-bit value and scales it to [-1, 1]; the same seed and row
// always give the same value, so the files are identical on every run.
double Wobble(std::uint32_t seed, int i)
{
    std::uint32_t x = seed * 0x9E3779B9u ^ (std::uint32_t(i) + 0x7F4A7C15u) * 0x85EBCA6Bu;
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    return double(x) / double(0xFFFFFFFFu) * 2.0 - 1.0;
}

// Holds one export: the row times, built once in the constructor, and the columns that the Add
// calls append.
struct Builder {
    Rt4410CsvExport csv;
    int rows;
    int intervalSeconds;
    // Each AddStatistics or AddEnergy call takes the next seed, so every family gets its own
    // noise.
    std::uint32_t seed = 1;

    // Row i is timed startSecond + i * interval; with 300 s, row 12 falls at one hour.
    Builder(int rowCount, int interval, qint64 startSecond) : rows(rowCount), intervalSeconds(interval)
    {
        for (int i = 0; i < rows; ++i)
            csv.times.push_back(Rt4410CsvTime(startSecond + qint64(i) * interval));
    }
    // A day's swing in [-1, 1] at row i.
    double Daily(int i) const { return std::sin(2 * kPi * (double(i) * intervalSeconds / 86400.0 - 0.45)); }

    // Evaluates `value` once per row and stores the column with its heading and number of
    // decimals.
    void Add(const QString& heading, const std::function<double(int)>& value, int decimals = 3)
    {
        Rt4410CsvColumn column{heading, {}, decimals};
        for (int i = 0; i < rows; ++i)
            column.values.push_back(value(i));
        csv.columns.push_back(std::move(column));
    }
    // AVG, MIN and MAX around a level that swings by `swing` over the day.
    void AddStatistics(const QString& stem, double level, double swing, int decimals = 3,
                       const QStringList& statistics = {"AVG", "MIN", "MAX"})
    {
        // AVG, MIN and MAX of a stem share one seed, so per row they differ only by the spread
        // term and MIN <= AVG <= MAX always holds.
        const std::uint32_t s = seed++;
        for (const QString& statistic : statistics) {
            // MIN is shifted by -0.3 * swing and MAX by +0.3 * swing of the level: for level 127
            // and swing 0.03, MAX lies 1.143 above AVG on every row.
            const double spread = statistic == QLatin1String("MIN") ? -1.0 : statistic == QLatin1String("MAX") ? 1.0 : 0.0;
            // The lambda copies the level, swing, spread and seed, and keeps `this` for Daily, so
            // it is only valid while the Builder lives; Add calls it right away.
            Add(stem + QLatin1Char(' ') + statistic, [=, this](int i) {
                return level * (1.0 + swing * (0.6 * Daily(i) + 0.1 * Wobble(s, i)) + spread * swing * 0.3);
            }, decimals);
        }
    }
    // A counter that grows by about `perRow` each row.
    void AddEnergy(const QString& heading, double perRow)
    {
        // Row i sums the first i + 1 increments, so the counter never falls; each increment stays
        // between 0.65 and 1.35 times perRow, and with 1.15 per row over a day it ends near 330.
        const std::uint32_t s = seed++;
        Add(heading, [=, this](int i) {
            double total = 0;
            // Quadratic in the number of rows, which is acceptable for the 288 rows used here.
            for (int k = 0; k <= i; ++k)
                total += perRow * (1.0 + 0.3 * Daily(k) + 0.05 * Wobble(s, k));
            return total;
        });
    }
};

// One day every five minutes on a 127 V wye with neutral: the voltage, current, power and
// energy families with the base units.
Rt4410CsvExport Wye()
{
    // 288 rows every 300 s cover one day, starting at second 0.
    Builder b(288, 300, 0);
    const QString phi = QStringLiteral("\u03A6");
    for (const char* phase : {"L1", "L2", "L3", "N"}) {
        const bool n = phase[0] == 'N';
        const QString p = QLatin1String(phase);
        b.AddStatistics(QStringLiteral("VRMS(V) ") + p, n ? 1.2 : 127.0, n ? 0.3 : 0.03);
        b.AddStatistics(QStringLiteral("IRMS(A) ") + p, n ? 3.0 : 40.0, 0.25);
        b.AddStatistics(QStringLiteral("VDC(V) ") + p, 0.4, 0.2, 3, {"AVG"});
        b.AddStatistics(QStringLiteral("VCF ") + p, 1.41, 0.01, 3, {"AVG"});
        b.AddStatistics(QStringLiteral("VTHD ") + p, 2.5, 0.2, 3, {"AVG", "MAX"});
        b.AddStatistics(QStringLiteral("IDC(A) ") + p, 0.2, 0.2, 3, {"AVG"});
        b.AddStatistics(QStringLiteral("ICF ") + p, 1.6, 0.05, 3, {"AVG"});
        b.AddStatistics(QStringLiteral("ITHD ") + p, 8.0, 0.3, 3, {"AVG", "MAX"});
    }
    b.AddStatistics(QStringLiteral("FREQ"), 60.0, 0.0005);
    b.AddStatistics(QStringLiteral("VNEG"), 0.8, 0.3, 3, {"AVG"});
    b.AddStatistics(QStringLiteral("VZERO"), 0.3, 0.3, 3, {"AVG"});
    b.AddStatistics(QStringLiteral("INEG"), 4.0, 0.3, 3, {"AVG"});
    b.AddStatistics(QStringLiteral("IZERO"), 2.0, 0.3, 3, {"AVG"});
    for (const char* phase : {"L1", "L2", "L3", "ALL"}) {
        // The "ALL" rows carry three times the level of one phase.
        const double k = phase[0] == 'A' ? 3.0 : 1.0;
        const QString p = QLatin1String(phase);
        b.AddStatistics(QStringLiteral("P(kW) ") + p, 4.6 * k, 0.25);
        b.AddStatistics(QStringLiteral("S(kVA) ") + p, 5.1 * k, 0.25, 3, {"AVG"});
        b.AddStatistics(QStringLiteral("Q(kvar) ") + p, 2.2 * k, 0.25, 3, {"AVG"});
        b.AddStatistics(QStringLiteral("TPF ") + p, 0.9, 0.02, 3, {"AVG"});
    }
    b.AddStatistics(QStringLiteral("PF ALL"), 0.9, 0.02, 3, {"MIN"});
    for (const char* phase : {"L1", "L2", "L3"})
        b.AddStatistics(QStringLiteral("DPF ") + QLatin1String(phase), 0.92, 0.02, 3, {"AVG"});
    b.AddStatistics(QStringLiteral("tan") + phi + QStringLiteral(" ALL"), 0.45, 0.05, 3, {"AVG"});
    b.AddStatistics(QStringLiteral("cos") + phi + QStringLiteral(" L1"), 0.91, 0.02, 3, {"AVG"});
    b.AddEnergy(QStringLiteral("Energy(kWh) ALL"), 1.15);
    b.AddEnergy(QStringLiteral("Energy(kVAh) ALL"), 1.27);
    b.AddEnergy(QStringLiteral("Energy(kvarh) ALL"), 0.55);
    b.AddEnergy(QStringLiteral("EnergyP(kWh) L1"), 0.38);
    b.AddEnergy(QStringLiteral("EnergyS(kVAh) L2"), 0.42);
    // The same kind of energy as L2 but with the base unit, so the per-row increase is given in
    // VAh: 420 instead of 0.42.
    b.AddEnergy(QStringLiteral("EnergyS(VAh) L3"), 420.0);
    b.AddEnergy(QStringLiteral("EnergyQ(kvarh) L1"), 0.18);
    return b.csv;
}

// Two days every ten minutes on a 13.8 kV delta feeder: kV, kA and mega units, L12/L23/L31
// naming, energies of the whole system. UTF-8 with a byte-order mark, lines ending in a comma.
Rt4410CsvExport DeltaKiloVolt()
{
    // 288 rows every 600 s cover two days, starting three days after second 0.
    Builder b(288, 600, 3 * 86400);
    const QString phi = QStringLiteral("\u03A6");
    for (const char* phase : {"L12", "L23", "L31"}) {
        const QString p = QLatin1String(phase);
        b.AddStatistics(QStringLiteral("VRMS(kV) ") + p, 13.8, 0.02);
        b.AddStatistics(QStringLiteral("P(MW) ") + p, 1.9, 0.3);
        b.AddStatistics(QStringLiteral("tan") + phi + QLatin1Char(' ') + p, 0.35, 0.05, 3, {"AVG"});
    }
    for (const char* phase : {"L1", "L2", "L3"})
        b.AddStatistics(QStringLiteral("IRMS(kA) ") + QLatin1String(phase), 0.24, 0.3, 4);
    b.AddStatistics(QStringLiteral("P(MW) ALL"), 5.7, 0.3);
    b.AddStatistics(QStringLiteral("S(MVA) ALL"), 6.1, 0.3, 3, {"AVG"});
    b.AddStatistics(QStringLiteral("Q(Mvar) ALL"), 2.0, 0.3, 3, {"AVG"});
    b.AddStatistics(QStringLiteral("cos") + phi + QStringLiteral(" ALL"), 0.94, 0.01, 3, {"AVG", "MIN"});
    b.AddStatistics(QStringLiteral("VHarm") + phi + QStringLiteral("(kV) L12 1'th"), 0.03, 0.05, 4, {"AVG"});
    b.AddStatistics(QStringLiteral("IHarm") + phi + QStringLiteral("(V) L23 1'th"), -25.0, 0.05, 2, {"AVG"});
    b.AddEnergy(QStringLiteral("Energy(MWh) ALL"), 0.95);
    b.AddEnergy(QStringLiteral("Energy(MVAh) ALL"), 1.02);
    b.AddEnergy(QStringLiteral("Energy(Mvarh) ALL"), 0.33);
    b.AddEnergy(QStringLiteral("EnergyP(GWh) ALL"), 0.00095);
    b.AddEnergy(QStringLiteral("EnergyS(GVAh) ALL"), 0.00102);
    b.AddEnergy(QStringLiteral("EnergyQ(Gvarh) ALL"), 0.00033);
    b.csv.encoding = Rt4410CsvEncoding::Utf8Bom;
    b.csv.trailingComma = true;
    return b.csv;
}

// Two hours every ten minutes of harmonics and inter-harmonics on a wye; LF line ends.
Rt4410CsvExport Harmonics()
{
    // 12 rows every 600 s cover two hours, starting at 09:00 on day ten after second 0.
    Builder b(12, 600, 10 * 86400 + 9 * 3600);
    const QString phi = QStringLiteral("\u03A6");
    b.AddStatistics(QStringLiteral("VHarmonic(V) L1 1'th"), 127.0, 0.02);
    b.AddStatistics(QStringLiteral("IHarmonic(A) L1 1'th"), 38.0, 0.2);
    for (const char* phase : {"L1", "L2", "L3", "N"})
        for (int order = QLatin1String(phase) == QLatin1String("L1") ? 2 : 1; order <= 25; ++order) { // L1 1'th has units above
            const QString p = QLatin1String(phase);
            // Order 1 is 100, odd orders 6 / order and even orders 1 / order: order 3 gives 2.0,
            // order 4 gives 0.25; currents are three times that.
            const double level = order == 1 ? 100.0 : (order % 2 ? 6.0 : 1.0) / order;
            b.AddStatistics(QStringLiteral("VHarmonic %1 %2'th").arg(p).arg(order), level, 0.1, 3, {"AVG"});
            b.AddStatistics(QStringLiteral("IHarmonic %1 %2'th").arg(p).arg(order), level * 3, 0.2, 3, {"AVG", "MAX"});
        }
    for (int order = 1; order <= 10; ++order) {
        b.AddStatistics(QStringLiteral("VInterHarmonic L1 %1'th").arg(order), 0.2 / order, 0.2, 3, {"AVG"});
        b.AddStatistics(QStringLiteral("IInterHarmonic L1 %1'th").arg(order), 0.5 / order, 0.2, 3, {"AVG"});
    }
    // Only the odd orders 1, 3, 5 and 7 get angle columns; voltage angles rise by 20 per order and
    // current angles go from -21 to 33.
    for (int order = 1; order <= 7; order += 2) {
        b.AddStatistics(QStringLiteral("VHarm") + phi + QStringLiteral(" L1 %1'th").arg(order), 20.0 * order, 0.05, 2, {"AVG"});
        b.AddStatistics(QStringLiteral("IHarm") + phi + QStringLiteral(" L1 %1'th").arg(order), -30.0 + 9 * order, 0.05, 2, {"AVG"});
    }
    b.csv.lineEnd = "\n";
    return b.csv;
}

} // namespace

QStringList WriteCsvSamples(const QString& folder, bool large)
{
    // Each entry pairs a file name with the function that builds its content.
    const std::pair<const char*, Rt4410CsvExport (*)()> samples[] = {
        {"rt4410_export_wye.csv", Wye},
        {"rt4410_export_delta_kv.csv", DeltaKiloVolt},
        {"rt4410_export_harmonics.csv", Harmonics},
    };
    QStringList written;
    const QDir dir(folder);
    for (const auto& [name, make] : samples) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        SaveRt4410Csv(path, make());
        written << path;
    }
    // The large export is only written on request and comes last in the returned list.
    if (large) {
        const QString path = dir.filePath(QStringLiteral("rt4410_export_large.csv"));
        SaveLargeRt4410Csv(path);
        written << path;
    }
    return written;
}
