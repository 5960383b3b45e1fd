#!/usr/bin/env bash
# Opening a 1,000,000 x 64 RT4410 CSV export (about 440 MB): `gridscope-cli info FILE` (release
# build) against pandas.read_csv with the C engine, with `cat FILE > /dev/null` as the floor. Runs
# the three in turn, RUNS times (default 3), and prints the medians of wall time, CPU time and
# peak resident memory, and the ratios against the targets:
#   ours at least 5x faster than pandas, at most 12x cat's time,
#   peak memory at most 1.5x the samples' own size (8 bytes per value) plus the time texts.
# The machine is shared: read the figures of one run together, not against another run's.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-3}
cli=build/release/src/cli/gridscope-cli
[[ -x $cli ]] || JOBS=${JOBS:-2} scripts/build.sh release --target gridscope-cli >/dev/null

data=build/release/bench-data
file=$data/rt4410_export_large.csv
if [[ ! -s $file ]]; then
  mkdir -p "$data"
  "$cli" samples "$data" --large >/dev/null
fi
rows=1000000
columns=$(head -1 "$file" | tr ',' '\n' | wc -l)
label_bytes=$(sed -n 2p "$file" | cut -d, -f1 | tr -d '\r\n' | wc -c)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat "$file" >/dev/null # into the page cache

# Appends "wall user+sys maxrss_kb" of one run of the command to the named list; its standard
# output goes to the file named second.
measure() {
  local list=$1 out=$2
  shift 2
  /usr/bin/time -f "%e %U %S %M" -o "$tmp/time" "$@" >"$out" 2>"$tmp/err"
  awk '{printf "%s %.3f %s\n", $1, $2 + $3, $4}' "$tmp/time" >>"$tmp/$list"
}

for ((i = 0; i < runs; i++)); do
  measure cat /dev/null cat "$file"
  measure ours /dev/null "$cli" info "$file"
  measure pandas "$tmp/out" /usr/bin/python3 -c '
import sys, time, pandas
start = time.perf_counter()
frame = pandas.read_csv(sys.argv[1], engine="c")
print(time.perf_counter() - start, frame.shape)' "$file"
  awk '{print $1}' "$tmp/out" >>"$tmp/pandas_read"
done

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
column_median() { awk -v c="$2" '{print $c}' "$tmp/$1" | median; }

cat_wall=$(column_median cat 1)
ours_wall=$(column_median ours 1)
ours_cpu=$(column_median ours 2)
ours_rss=$(column_median ours 3)
pandas_wall=$(column_median pandas 1)
pandas_cpu=$(column_median pandas 2)
pandas_rss=$(column_median pandas 3)
pandas_read=$(median <"$tmp/pandas_read")

awk -v rows="$rows" -v cols="$columns" -v label="$label_bytes" -v runs="$runs" \
    -v cw="$cat_wall" -v ow="$ours_wall" -v oc="$ours_cpu" -v om="$ours_rss" \
    -v pw="$pandas_wall" -v pc="$pandas_cpu" -v pm="$pandas_rss" -v pr="$pandas_read" 'BEGIN {
  samples = rows * (cols - 1) * 8 / 1e6
  labels = rows * label / 1e6
  limit = 1.5 * samples + labels
  printf "%d x %d CSV export, medians of %d runs (MB = 10^6 bytes)\n", rows, cols, runs
  printf "  cat > /dev/null        wall %6.2f s\n", cw
  printf "  gridscope-cli info     wall %6.2f s  cpu %6.2f s  peak RSS %5.0f MB\n", ow, oc, om * 1.024e-3
  printf "  pandas.read_csv (C)    wall %6.2f s  cpu %6.2f s  peak RSS %5.0f MB  (read_csv alone %.2f s)\n", pw, pc, pm * 1.024e-3, pr
  printf "speed: read_csv alone / ours %.1fx (target >= 5x); ours / cat %.1fx (target <= 12x)\n", pr / ow, ow / cw
  printf "memory: ours %.0f MB; limit 1.5 x %.0f MB samples + %.0f MB time texts = %.0f MB (%.2f of it)\n",
         om * 1.024e-3, samples, labels, limit, om * 1.024e-3 / limit
}'
