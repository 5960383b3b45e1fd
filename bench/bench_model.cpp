// Series storage: appending and scanning 10 million samples, and Percentile(95) over them.
#include "model/values.h"
#include "bench_size.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

const int kSamples = BenchSize(10'000'000, 10'000);

// Reads /proc/self/statm, whose second field is resident pages, and multiplies it by the page
// size. Returns 0 when the file cannot be read.
long ResidentBytes()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// The fixed seed 42 gives every run and benchmark the same samples: normal, mean 220, deviation 5.
std::vector<float> RandomSamples(int count)
{
    std::mt19937 random(42);
    std::normal_distribution<float> normal(220.0f, 5.0f);
    std::vector<float> samples(static_cast<std::size_t>(count));
    for (float& sample : samples)
        sample = normal(random);
    return samples;
}

void AppendAndScan(benchmark::State& state)
{
    const std::vector<float> samples = RandomSamples(kSamples);
    double bytesPerSample = 0;
    for (auto _ : state) {
        // Measured around one VValues lifetime. bytes_per_sample keeps only the last iteration's
        // value; e.g. a growth of 80,000,000 bytes over 10,000,000 samples gives 8.
        const long before = ResidentBytes();
        VValues values;
        for (float sample : samples)
            values.Append(sample);
        double sum = 0;
        const double* data = values.Data();
        for (int i = 0; i < values.Count(); ++i)
            sum += data[i];
        benchmark::DoNotOptimize(sum);
        bytesPerSample = double(ResidentBytes() - before) / kSamples;
    }
    state.counters["bytes_per_sample"] = bytesPerSample;
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(AppendAndScan)->Unit(benchmark::kMillisecond);

void Percentile95(benchmark::State& state)
{
    const std::vector<float> samples = RandomSamples(kSamples);
    VValues values;
    // Filled once outside the loop, so only Percentile is timed.
    values.AddSamples(samples.data(), kSamples);
    for (auto _ : state)
        benchmark::DoNotOptimize(values.Percentile(95));
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(Percentile95)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
