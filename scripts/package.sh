#!/usr/bin/env bash
# Builds the release Debian package: build/package (optimised, no tests) and
# build/package/gridscope_<version>_amd64.deb, then checks it with scripts/check-package.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
dir=build/package
cmake -S . -B "$dir" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release -DGRIDSCOPE_BUILD_TESTS=OFF \
  -DGRIDSCOPE_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" -j "${JOBS:-$(nproc)}"
(cd "$dir" && cpack -G DEB)
scripts/check-package.sh "$dir"
