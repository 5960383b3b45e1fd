// The RT4410 CSV import: the column parser alone on lines in memory (one thread), and the whole
// import of a file (both threads). The comparison with pandas is bench/csv_import_vs_pandas.sh.
#include "import/csv/csv_column_parser.h"
#include "bench_size.h"
#include "import/csv/csv_text.h"
#include "import/csv/rt4410_csv_importer.h"
#include "support/rt4410_csv_writer.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

// 100,000 rows in a full run and 200 when GRIDSCOPE_BENCH_SMOKE is set.
const int kRows = BenchSize(100'000, 200);

struct Export {
    QTemporaryDir dir;
    QString path;
    QByteArray bytes;

    Export()
    {
        path = dir.filePath(QStringLiteral("bench.csv"));
        SaveLargeRt4410Csv(path, kRows);
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        bytes = file.readAll();
    }
};

// The function-local static writes the file once per process, on the first call. All three
// benchmarks make that call before their timed loops.
const Export& TheExport()
{
    static const Export e;
    return e;
}

void ParseRange(benchmark::State& state)
{
    const QByteArray& bytes = TheExport().bytes;
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    const char* data = nullptr;
    // `data` is set by CsvLineEnd and is where the range parse starts, so the heading is never
    // parsed as values.
    const char* headingEnd = CsvLineEnd(begin, end, &data);
    const int fields = int(SplitCsvLine(begin, headingEnd, false).size());
    // One destination per field, each of kRows doubles filled with 1.0. Column 0 never receives a
    // destination pointer.
    std::vector<std::vector<double>> columns(std::size_t(fields), std::vector<double>(kRows, 1.0));
    VCsvLayout layout;
    layout.fieldCount = fields;
    layout.columns.resize(std::size_t(fields));
    layout.readableEnd = end;
    for (int c = 1; c < fields; ++c)
        if (state.range(0))
            layout.columns[std::size_t(c)].values = columns[std::size_t(c)].data();
    for (auto _ : state) {
        VCsvRangeResult result;
        // A fresh result each iteration, so no row count carries over from an earlier pass.
        ParseCsvRange(data, end, 2, 0, kRows, layout, result, {});
        benchmark::DoNotOptimize(result.rows);
    }
    // The bytes counted exclude the heading line. Items are the values of every column but the
    // first.
    state.SetBytesProcessed(state.iterations() * (end - data));
    state.SetItemsProcessed(state.iterations() * std::int64_t(kRows) * (fields - 1));
}
// read:1 parses every number, read:0 only walks the fields (the cost of columns not read).
BENCHMARK(ParseRange)->ArgName("read")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void ScanRange(benchmark::State& state)
{
    const QByteArray& bytes = TheExport().bytes;
    for (auto _ : state)
        benchmark::DoNotOptimize(ScanCsvRange(bytes.constData(), bytes.constData() + bytes.size(), {}).lines);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(ScanRange)->Unit(benchmark::kMillisecond);

void ImportFile(benchmark::State& state)
{
    const QString& path = TheExport().path;
    for (auto _ : state) {
        // A new importer each iteration, so every Load does the full import.
        V_RT4410_CsvImporter importer;
        importer.Load(path);
        benchmark::DoNotOptimize(importer.Recording()->MeasurementCount());
    }
    state.SetBytesProcessed(state.iterations() * TheExport().bytes.size());
}
BENCHMARK(ImportFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
