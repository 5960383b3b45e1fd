#!/usr/bin/env bash
# Percentile(95) of 10 million values: ours against numpy.percentile on the same kind of data,
# one after the other on this machine. Prints both times and the ratio.
set -euo pipefail
cd "$(dirname "$0")/.."
[[ -x build/release/bench/bench_model ]] || scripts/build.sh release --target bench_model >/dev/null

ours_ms=$(build/release/bench/bench_model --benchmark_filter=Percentile95 --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null \
  | awk -F, '/Percentile95_median/ {print $3}')
numpy_ms=$(/usr/bin/python3 - <<'PY'
import time, numpy as np
rng = np.random.default_rng(42)
v = rng.normal(220.0, 5.0, 10_000_000).astype(np.float32).astype(np.float64)
times = []
for _ in range(5):
    t = time.perf_counter(); np.percentile(v, 95); times.append(time.perf_counter() - t)
print(sorted(times)[2] * 1000)
PY
)
awk -v o="$ours_ms" -v n="$numpy_ms" 'BEGIN {
  printf "Percentile(95), 10M values: ours %.1f ms, numpy.percentile %.1f ms, speed-up %.2fx (target >= 1.3x)\n", o, n, n / o }'

build/release/bench/bench_model --benchmark_filter=AppendAndScan 2>/dev/null | grep -E 'AppendAndScan'
