#!/usr/bin/env bash
# Installs what the tests need, builds with AddressSanitizer + UBSan, checks the Debian package,
# runs each fuzz target for a minute (FUZZ_SECONDS) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --test
scripts/build.sh asan
scripts/check-package.sh build/asan
scripts/fuzz.sh
cd build/asan
ctest -j "${JOBS:-$(nproc)}" --output-on-failure --timeout 600
