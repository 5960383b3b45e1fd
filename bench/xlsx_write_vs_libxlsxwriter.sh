#!/usr/bin/env bash
# .xlsx writing side by side, on this machine, in one run:
#   1. a full measurement sheet, 65,536 rows x 254 columns of single-precision measured values,
#      through bench_workbook_write: our .xlsx writer, libxlsxwriter in its constant-memory
#      mode (the reference) and our .xls writer on the same cells;
#   2. the large demo CSV recording (1,000,000 rows x 64 columns, `gridscope-cli samples
#      --large`) exported by `gridscope-cli export` as .xlsx and as .xls.
# Each is run REPEAT times in a fresh process (libxlsxwriter LXW_REPEAT times, it takes long);
# medians and ratios are printed with the peak memory (/usr/bin/time -v, maximum resident set).
# Targets: ours >= 5x faster than libxlsxwriter, within 4x of our .xls of the same cells; the
# export within 4x of the .xls export and with no more peak memory.
# BUILD_DIR: the release build (default build/release, made by scripts/build.sh release).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/release}
bench=$build/bench/bench_workbook_write
cli=$build/src/cli/gridscope-cli
if [[ ! -x $bench || ! -x $cli ]]; then
  cmake --build "$build" -j1 --target bench_workbook_write gridscope-cli >/dev/null
fi
repeat=${REPEAT:-3}
lxw_repeat=${LXW_REPEAT:-1}

out=$(mktemp -d "${BENCH_DIR:-$build}/xlsx-bench.XXXXXX")
trap 'rm -rf "$out"' EXIT
mkdir -p "$out/tmp"
export GRIDSCOPE_BENCH_DIR=$out GRIDSCOPE_TEMP_DIR=$out/tmp

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# Runs the command under /usr/bin/time -v; prints "<wall ms> <peak KB>".
timed() {
  local log=$out/time.log
  /usr/bin/time -v -o "$log" "$@" >/dev/null 2>&1
  awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; ms = s * 1000 }
              /Maximum resident set size/ { kb = $2 }
              END { printf "%d %d\n", ms, kb }' "$log"
}
# A benchmark of bench_workbook_write: "<benchmark ms> <peak KB>" (the benchmark's own real time;
# the process's peak memory).
run_bench() {
  local log=$out/bench.csv
  local peak
  peak=$(timed "$bench" --benchmark_filter="^($1)/" --benchmark_format=csv --benchmark_out="$log" --benchmark_out_format=csv | cut -d' ' -f2)
  echo "$(awk -F, '/^"/ { v = $3 } END { printf "%d", v }' "$log") $peak"
}
# Median of column 1 and the largest column 2 over REPEAT runs of a function.
repeat_median() {
  local n=$1; shift
  local times=() peaks=() line
  for ((i = 0; i < n; i++)); do
    line=$("$@")
    times+=("${line% *}")
    peaks+=("${line#* }")
    rm -f "$out"/bench_* "$out"/export/*.xls "$out"/export/*.xlsx
  done
  echo "$(printf '%s\n' "${times[@]}" | median) $(printf '%s\n' "${peaks[@]}" | sort -n | tail -1)"
}

read -r xlsx_ms xlsx_kb < <(repeat_median "$repeat" run_bench WriteSheet/XlsxMeasured)
read -r xls_ms xls_kb < <(repeat_median "$repeat" run_bench WriteSheet/XlsMeasured)
read -r lxw_ms lxw_kb < <(repeat_median "$lxw_repeat" run_bench LibxlsxwriterMeasured)

"$cli" samples "$out/samples" --large >/dev/null
large=$out/samples/rt4410_export_large.csv
mkdir -p "$out/export"
export_run() { timed "$cli" export "$large" --out "$out/export/large.$1" --format "$1" --sections measurements; }
read -r cli_xlsx_ms cli_xlsx_kb < <(repeat_median "$repeat" export_run xlsx)
read -r cli_xls_ms cli_xls_kb < <(repeat_median "$repeat" export_run xls)

awk -v s="$xlsx_ms" -v sk="$xlsx_kb" -v x="$xls_ms" -v xk="$xls_kb" -v l="$lxw_ms" -v lk="$lxw_kb" \
    -v cs="$cli_xlsx_ms" -v csk="$cli_xlsx_kb" -v cx="$cli_xls_ms" -v cxk="$cli_xls_kb" -v n="$repeat" -v ln="$lxw_repeat" 'BEGIN {
  printf "65,536 rows x 254 columns of measured values (median of %d runs; libxlsxwriter %d)\n", n, ln;
  printf "  ours, .xlsx                 %8d ms  peak %6.1f MB\n", s, sk / 1024;
  printf "  libxlsxwriter constant-mem  %8d ms  peak %6.1f MB  -> ours %.1fx faster (target >= 5x)\n", l, lk / 1024, l / s;
  printf "  ours, .xls                  %8d ms  peak %6.1f MB  -> .xlsx at %.2fx the .xls time (target <= 4x)\n", x, xk / 1024, s / x;
  printf "large demo CSV, 1,000,000 rows x 64 columns, gridscope-cli export (open + export; median of %d)\n", n;
  printf "  .xlsx                       %8d ms  peak %6.1f MB\n", cs, csk / 1024;
  printf "  .xls                        %8d ms  peak %6.1f MB  -> .xlsx at %.2fx the .xls time (target <= 4x), %.2fx its peak memory (target <= 1x)\n", cx, cxk / 1024, cs / cx, csk / cxk }'
