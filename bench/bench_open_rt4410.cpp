// Opening the largest RT4410 recording (a full monitor file) against reading its bytes into
// memory the plain way, as `cat` would. Target: opening costs at most 2x the plain read.
#include "import/reader_choice.h"
#include "support/samples.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Set in main before any benchmark runs; both benchmarks read this path.
QString g_monitor;

void BM_ReadBytes(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(g_monitor);
    // The file is read in 64 KiB chunks appended to `whole`. clear() keeps the vector's capacity,
    // so later iterations do not reallocate.
    std::vector<char> buffer(1 << 16);
    std::vector<char> whole;
    for (auto _ : state) {
        const int fd = ::open(path.constData(), O_RDONLY);
        whole.clear();
        ssize_t got;
        while ((got = ::read(fd, buffer.data(), buffer.size())) > 0)
            whole.insert(whole.end(), buffer.data(), buffer.data() + got);
        ::close(fd);
        benchmark::DoNotOptimize(whole.data());
    }
    // Uses the size read in the last iteration.
    state.SetBytesProcessed(state.iterations() * qint64(whole.size()));
}
BENCHMARK(BM_ReadBytes)->Unit(benchmark::kMicrosecond);

void BM_OpenMonitor(benchmark::State& state)
{
    qint64 samples = 0;
    for (auto _ : state) {
        // Each iteration opens the file from scratch. `samples` reports the count from the last
        // one.
        VOpenedRecording opened = OpenRecording(g_monitor);
        samples = opened.recording->Measurements().MaxSampleCount();
        benchmark::DoNotOptimize(opened.recording.get());
    }
    state.counters["samples"] = double(samples);
}
BENCHMARK(BM_OpenMonitor)->Unit(benchmark::kMicrosecond);

// Prints the usual table and then the ratio of the two.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Results are keyed by function name, and later entries overwrite earlier ones. Mean, stddev
    // and other aggregates are ignored.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // The median when repeated, else the single run.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                times_[run.run_name.function_name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
    }
    // The ratio prints only when both benchmarks ran, so a filter that selects one adds no line.
    // E.g. open 3.0 ms, read 1.5 ms gives 2.00.
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto read = times_.find("BM_ReadBytes"), open = times_.find("BM_OpenMonitor");
        if (read == times_.end() || open == times_.end())
            return;
        std::printf("\nopen / plain read: %.2f wall time, %.2f CPU time (target <= 2.00)\n",
                    open->second.first / read->second.first, open->second.second / read->second.second);
    }

private:
    std::map<std::string, std::pair<double, double>> times_; // wall, CPU

};

} // namespace

// `dir` lives for all of main, so the written monitor file exists throughout the runs.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    WriteRt4410Samples(dir.path());
    g_monitor = QDir(dir.path()).filePath(QStringLiteral("rt4410_monitor.pqa"));

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
