// Opening a large recording into the recording view, offscreen, against building the recording
// alone: the view must not add much time or memory on top of the import.
#include "app/power_quality_form.h"
#include "bench_size.h"
#include "import/reader_choice.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

const int kRows = BenchSize(1'000'000, 2'000);
constexpr int kSeries = 64;

// Peak resident memory of the process; run each benchmark in its own process to compare.
double PeakResidentMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// A real export to import instead of the built recording ($GRIDSCOPE_BENCH_CSV, e.g. the one
// `gridscope-cli samples DIR --large` writes).
QString CsvFile()
{
    return qEnvironmentVariable("GRIDSCOPE_BENCH_CSV");
}

// An import of CsvFile(), or a stand-in for one: 64 series of a million samples with time labels.
std::unique_ptr<VPowerQuality> BuildRecording()
{
    if (!CsvFile().isEmpty())
        return OpenRecording(CsvFile()).recording;
    auto recording = std::make_unique<VPowerQuality>();
    recording->SystemInfo().SetPhaseCount(3);
    recording->SystemInfo().namingKind = 1;
    recording->SystemInfo().hasNeutral = true;
    const int ids[] = {1, 5, 2, 6, 4, 8, 20, 21, 9, 10, 11, 12, 13, 50009, 50010, 18};
    const VStatistic statistics[] = {VStatistic::Average, VStatistic::Minimum, VStatistic::Maximum, VStatistic::Average};
    int made = 0;
    for (int id : ids) {
        for (int phase = 0; phase < 4 && made < kSeries; ++phase, ++made) {
            VValues* series = recording->Series(id, id == 18 ? 4 : phase, statistics[phase]);
            series->Reserve(kRows);
            for (int i = 0; i < kRows; ++i)
                series->Append(220.0 + (i % 1000) * 0.01 + phase);
        }
    }
    VTimeLabels& labels = recording->TimeLabels();
    labels.Reserve(kRows, std::size_t(kRows) * 19);
    char text[] = "2026/01/01 00:00:00";
    for (int i = 0; i < kRows; ++i) {
        std::snprintf(text + 11, 9, "%02d:%02d:%02d", (i / 3600) % 24, (i / 60) % 60, i % 60);
        labels.Append(text, 19);
    }
    return recording;
}

void BuildOnly(benchmark::State& state)
{
    for (auto _ : state) {
        auto recording = BuildRecording();
        benchmark::DoNotOptimize(recording.get());
    }
    state.counters["peak_rss_MB"] = PeakResidentMB();
}
BENCHMARK(BuildOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

void BuildAndOpenInView(benchmark::State& state)
{
    for (auto _ : state) {
        TPowerQualityForm form;
        form.SetPowerQuality(BuildRecording());
        form.FillView();
        form.resize(1200, 800);
        form.show();
        QApplication::processEvents();
    }
    state.counters["peak_rss_MB"] = PeakResidentMB();
}
BENCHMARK(BuildAndOpenInView)->Unit(benchmark::kMillisecond)->Iterations(3);

// The view's own share: filling and showing the window, then closing it.
void OpenInViewOnly(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto recording = BuildRecording();
        state.ResumeTiming();
        TPowerQualityForm form;
        form.SetPowerQuality(std::move(recording));
        form.FillView();
        form.resize(1200, 800);
        form.show();
        QApplication::processEvents();
    }
}
BENCHMARK(OpenInViewOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
