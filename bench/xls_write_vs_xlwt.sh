#!/usr/bin/env bash
# A full .xls measurement sheet, 65,536 rows x 254 columns of single-precision measured values
# (no compact RK form), written one after the other on this machine by:
#   - our .xls writer (bench_workbook_write, release build),
#   - python3-xlwt writing the same cells,
#   - dd writing as many bytes as our .xls has: the floor (with fsync, as our save syncs the
#     file before putting it in place, and without),
# plus our writer on whole numbers (all RK), and our .xlsx writer against libxlsxwriter alone in
# its constant-memory mode (bench/xlsx_write_vs_libxlsxwriter.sh compares those in more detail). Ours and dd run REPEAT times (median); xlwt and the .xlsx
# pair once each, they take long. Prints the times and the ratios against the targets.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/release/bench/bench_workbook_write
[[ -x $bin ]] || scripts/build.sh release --target bench_workbook_write >/dev/null
repeat=${REPEAT:-3}
rows=65536
columns=254

out=$(mktemp -d "${BENCH_DIR:-build/release}/xls-bench.XXXXXX")
trap 'rm -rf "$out"' EXIT
export GRIDSCOPE_BENCH_DIR=$out GRIDSCOPE_TEMP_DIR=$out/tmp

# Real time in ms of one benchmark of the program, each run in a fresh process.
run_ours() {
  "$bin" --benchmark_filter="^($1)/" --benchmark_format=csv 2>/dev/null | awk -F, 'NR > 1 { print $3 }' | tail -1
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
now_ms() { date +%s%3N; }
run_dd() {
  local start
  rm -f "$out/dd.bin"
  start=$(now_ms)
  dd if=/dev/zero of="$out/dd.bin" bs=1M count=$(( ($1 + 1048575) / 1048576 )) $2 status=none
  echo $(( $(now_ms) - start ))
}

ours=() dd_sync=() dd_plain=()
for ((i = 0; i < repeat; i++)); do
  ours+=("$(run_ours WriteSheet/XlsMeasured)")
  bytes=$(stat -c %s "$out/bench_measured.xls")
  dd_sync+=("$(run_dd "$bytes" conv=fsync)")
  dd_plain+=("$(run_dd "$bytes" "")")
done
rm -f "$out/dd.bin"
ours_ms=$(printf '%s\n' "${ours[@]}" | median)
dd_sync_ms=$(printf '%s\n' "${dd_sync[@]}" | median)
dd_plain_ms=$(printf '%s\n' "${dd_plain[@]}" | median)
whole_ms=$(run_ours WriteSheet/XlsWhole)
whole_bytes=$(stat -c %s "$out/bench_whole.xls")
rm -f "$out"/bench_*.xls

xlwt_ms=$(/usr/bin/python3 - "$rows" "$columns" "$out/xlwt.xls" <<'PY'
import struct, sys, time
import xlwt
rows, columns, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
# The same single-precision values as the C++ side; only 1000 distinct ones, computed up front.
table = [struct.unpack('f', struct.pack('f', 230.0 + k * 0.0123))[0] for k in range(1000)]
start = time.perf_counter()
book = xlwt.Workbook()
sheet = book.add_sheet('Measurements 1')
style = xlwt.easyxf(num_format_str='#0.000')
for r in range(rows):
    row = sheet.row(r)
    for c in range(columns):
        row.set_cell_number(c, table[(r * 131 + c * 17) % 1000], style)
    if r % 1000 == 999:
        sheet.flush_row_data()  # xlwt's own way to keep a big sheet's memory down
book.save(path)
print(round((time.perf_counter() - start) * 1000))
PY
)
xlwt_bytes=$(stat -c %s "$out/xlwt.xls")
rm -f "$out/xlwt.xls"

xlsx_ms=$(run_ours WriteSheet/XlsxMeasured)
rm -f "$out"/bench_*.xlsx
lxw_ms=$(run_ours LibxlsxwriterMeasured)

awk -v o="$ours_ms" -v b="$bytes" -v x="$xlwt_ms" -v xb="$xlwt_bytes" -v ds="$dd_sync_ms" -v dp="$dd_plain_ms" \
    -v w="$whole_ms" -v wb="$whole_bytes" -v s="$xlsx_ms" -v l="$lxw_ms" -v r="$rows" -v c="$columns" -v n="$repeat" 'BEGIN {
  printf ".xls, %d rows x %d columns of measured values (ours and dd: median of %d runs)\n", r, c, n;
  printf "  ours                %8d ms  %6.1f MB\n", o, b / 1e6;
  printf "  python3-xlwt        %8d ms  %6.1f MB  -> ours %.1fx faster (target >= 20x)\n", x, xb / 1e6, x / o;
  printf "  dd, fsync           %8d ms  %6.1f MB  -> ours at %.2fx the floor (target <= 3x)\n", ds, b / 1e6, o / ds;
  printf "  dd, no fsync        %8d ms             -> ours at %.2fx\n", dp, o / dp;
  printf "  ours, whole numbers %8d ms  %6.1f MB  (all cells in compact RK form)\n", w, wb / 1e6;
  printf ".xlsx, the same cells\n";
  printf "  ours                %8d ms\n", s;
  printf "  libxlsxwriter alone %8d ms  -> ours at %.2fx (constant-memory mode)\n", l, s / l }'
