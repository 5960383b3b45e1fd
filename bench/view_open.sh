#!/usr/bin/env bash
# A recording of 1,000,000 samples x 64 series opened into the recording view (offscreen),
# against building the recording alone; each in its own process so peak memory compares.
#   bench/view_open.sh            the recording is built in memory
#   bench/view_open.sh FILE.csv   the recording is imported from FILE (e.g. samples --large)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/release/bench/bench_gui_view_open
what=build
if [[ $# -gt 0 ]]; then export GRIDSCOPE_BENCH_CSV=$(realpath "$1"); what=import; fi
[[ -x $bin ]] || scripts/build.sh release --target bench_gui_view_open >/dev/null
run() { QT_QPA_PLATFORM=offscreen "$bin" --benchmark_filter="^$1/" --benchmark_format=csv 2>/dev/null | tail -1; }
build=$(run BuildOnly)
view=$(run BuildAndOpenInView)
# csv: name,iterations,real_time,cpu_time,time_unit,...,peak_rss_MB (last column)
awk -F, -v w="$what" -v b="$build" -v v="$view" 'BEGIN {
  split(b, B, ","); split(v, V, ",");
  printf "%-6s only:        %8.0f ms, peak %6.0f MB\n", w, B[3], B[length(B)];
  printf "%-6s + view:      %8.0f ms, peak %6.0f MB\n", w, V[3], V[length(V)];
  printf "ratio: time %.2fx, memory %.2fx (targets <= 1.3x)\n", V[3] / B[3], V[length(V)] / B[length(B)] }'
