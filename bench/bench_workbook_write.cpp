// A full .xls measurement sheet (65,536 rows x 254 value columns) written through the workbook
// writers, as .xls and as .xlsx. The files stay in $GRIDSCOPE_BENCH_DIR (else the temp folder)
// for bench/xls_write_vs_xlwt.sh, which compares them with xlwt and dd.
#include "export/float_numbers.h"
#include "export/workbook_writer.h"
#include "bench_size.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <fstream>
#include <unistd.h>
#include <xlsxwriter.h>

namespace {

// Values as the analyzers record them: single-precision floats around the nominal voltage,
// which have no compact RK form; written as floats, as the export writes them.
float Measured(int row, int column)
{
    return float(230.0 + ((row * 131 + column * 17) % 1000) * 0.0123);
}

// Whole numbers, which all take the compact RK form.
float Whole(int row, int column)
{
    return float((row * 131 + column * 17) % 100000);
}

QString OutputFolder()
{
    const QByteArray folder = qgetenv("GRIDSCOPE_BENCH_DIR");
    return folder.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(folder);
}

long PeakResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

void WriteSheet(benchmark::State& state, VWorkbookFormat format, float (*value)(int, int), const char* fileName)
{
    const int rows = BenchSize(int(state.range(0)), 100);
    const int columns = BenchSize(int(state.range(1)), 10);
    const QString file = QDir(OutputFolder()).filePath(QString::fromLatin1(fileName));
    for (auto _ : state) {
        const auto writer = VWorkbookWriter::Create(format);
        writer->AddSheet(QStringLiteral("Measurements 1"));
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column)
                writer->WriteFloat(row, column, value(row, column), VCellStyle::Number);
        }
        writer->Save(file);
    }
    state.counters["file_bytes"] = double(QFileInfo(file).size());
    state.counters["peak_rss_MB"] = double(PeakResidentKilobytes()) / 1024.0;
    state.SetItemsProcessed(state.iterations() * rows * columns);
}

// The anchor for .xlsx: libxlsxwriter alone, in the constant-memory mode our writer uses.
void LibxlsxwriterMeasured(benchmark::State& state)
{
    const int rows = BenchSize(int(state.range(0)), 100);
    const int columns = BenchSize(int(state.range(1)), 10);
    const QByteArray file = QFile::encodeName(QDir(OutputFolder()).filePath(QStringLiteral("bench_libxlsxwriter.xlsx")));
    for (auto _ : state) {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        lxw_workbook* workbook = workbook_new_opt(file.constData(), &options);
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Measurements 1");
        lxw_format* number = workbook_add_format(workbook);
        format_set_num_format(number, "#0.000");
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column)
                worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(column), ShortestFloatAsDouble(Measured(row, column)),
                                       number);
        }
        if (workbook_close(workbook) != LXW_NO_ERROR)
            state.SkipWithError("libxlsxwriter failed");
    }
    state.counters["file_bytes"] = double(QFileInfo(QFile::decodeName(file)).size());
    state.SetItemsProcessed(state.iterations() * rows * columns);
}

BENCHMARK_CAPTURE(WriteSheet, XlsMeasured, VWorkbookFormat::Xls, Measured, "bench_measured.xls")
    ->Args({65536, 254})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(WriteSheet, XlsWhole, VWorkbookFormat::Xls, Whole, "bench_whole.xls")
    ->Args({65536, 254})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(WriteSheet, XlsxMeasured, VWorkbookFormat::Xlsx, Measured, "bench_measured.xlsx")
    ->Args({65536, 254})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LibxlsxwriterMeasured)->Args({65536, 254})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
