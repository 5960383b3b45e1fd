#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UBSan in build/fuzz (the main
# builds stay gcc) and runs each for a bounded time, seeded with the demo recordings and the
# shipped XML and templates. A crash stops the run and leaves the input in build/fuzz/findings/.
#   scripts/fuzz.sh                 each target FUZZ_SECONDS (default 60) seconds
#   FUZZ_SECONDS=3600 scripts/fuzz.sh rt4410_pqa     one target, one hour
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
seconds=${FUZZ_SECONDS:-60}
dir=build/fuzz
targets=("$@")
((${#targets[@]})) || targets=(rt4410_pqa kls8000_pqa rt4410_csv standard_xml event_description_xml latex_template)

export CC=clang CXX=clang++
cmake -S . -B "$dir" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRIDSCOPE_FUZZ=ON -DGRIDSCOPE_SANITIZE=ON \
  -DGRIDSCOPE_BUILD_GUI=OFF -DGRIDSCOPE_BUILD_TESTS=OFF -DGRIDSCOPE_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" -j "${JOBS:-$(nproc)}" --target $(printf 'fuzz_%s ' "${targets[@]}") >/dev/null

# Seeds: the demo files (written by a gcc build of gridscope-cli when there is one, else by the
# regression corpus alone), the shipped data, and the crash fixtures kept in fuzz/regressions/.
seeds=$dir/seeds
rm -rf "$seeds"
mkdir -p "$seeds"/{pqa,csv,xml,tex} "$dir/findings"
cli=${GRIDSCOPE_CLI:-build/asan/src/cli/gridscope-cli}
if [[ -x "$cli" ]]; then
  ASAN_OPTIONS=detect_leaks=0 "$cli" samples "$seeds/all" >/dev/null
  cp "$seeds"/all/*.pqa "$seeds/pqa/" 2>/dev/null || true
  find "$seeds/all" -name '*.csv' -size -2M -exec cp {} "$seeds/csv/" \;
fi
cp data/*.xml "$seeds/xml/"
cp data/tex_templates/*.tex "$seeds/tex/"

seed_of() {
  case $1 in
    rt4410_pqa|kls8000_pqa) echo pqa ;;
    rt4410_csv) echo csv ;;
    standard_xml|event_description_xml) echo xml ;;
    latex_template) echo tex ;;
  esac
}

export ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for t in "${targets[@]}"; do
  corpus=$dir/corpus/$t
  mkdir -p "$corpus"
  regressions=()
  [[ -d fuzz/regressions/$t ]] && regressions=(fuzz/regressions/$t)
  # The RT4410 files carry a 224 794-byte header, so inputs may be as long as the seeds.
  maxlen=$(find "$seeds/$(seed_of "$t")" "${regressions[@]}" -type f -printf '%s\n' 2>/dev/null | sort -n | tail -1)
  log=$dir/$t.log
  echo "== fuzz_$t: ${seconds}s"
  if ! "$dir/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len="${maxlen:-4096}" -rss_limit_mb=4096 -timeout=30 \
      -artifact_prefix="$dir/findings/${t}-" -print_final_stats=1 \
      "$corpus" "$seeds/$(seed_of "$t")" "${regressions[@]}" >"$log" 2>&1; then
    tail -60 "$log" >&2
    echo "fuzz_$t found a fault; the input is in $dir/findings/" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "fuzz_$t: ${runs:-?} runs in ${seconds}s, no findings"
done
