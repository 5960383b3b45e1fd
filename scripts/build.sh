#!/usr/bin/env bash
# Configures and builds one flavour of the project.
#   scripts/build.sh release   -> build/release (optimised, benchmarks)
#   scripts/build.sh asan      -> build/asan    (AddressSanitizer + UBSan, tests, benchmarks run once on tiny inputs)
set -euo pipefail
cd "$(dirname "$0")/.."

flavour=${1:-release}
shift || true
jobs=${JOBS:-$(nproc)}

case "$flavour" in
  release) args=(-DCMAKE_BUILD_TYPE=Release -DGRIDSCOPE_BUILD_BENCH=ON) ;;
  asan)    args=(-DCMAKE_BUILD_TYPE=Debug -DGRIDSCOPE_SANITIZE=ON -DGRIDSCOPE_BUILD_BENCH=ON) ;;
  *) echo "usage: $0 release|asan [cmake --build args...]" >&2; exit 2 ;;
esac

# CI fails on any compiler warning; at a desk a warning should not stop the build.
[[ "${CI:-}" == true ]] && args+=(-DCMAKE_COMPILE_WARNING_AS_ERROR=ON)

dir=build/$flavour
cmake -S . -B "$dir" -G "Unix Makefiles" "${args[@]}" >/dev/null
cmake --build "$dir" -j "$jobs" "$@"
