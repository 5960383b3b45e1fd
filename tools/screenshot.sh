#!/usr/bin/env bash
# Takes the README's screenshot: the application under Xvfb with the demo monitoring recording.
#   tools/screenshot.sh [OUT.png] [PAGE] [RECORDING]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot.png}
page=${2:-Summary}
recording=${3:-samples/rt4410_monitor.pqa}

scripts/install-deps.sh --test >/dev/null
scripts/build.sh release --target gridscope gridscope-cli >/dev/null
[[ -f $recording ]] || build/release/src/cli/gridscope-cli samples samples >/dev/null
mkdir -p "$(dirname "$out")"
xvfb-run -a -s "-screen 0 1280x860x24" \
  build/release/src/gui/gridscope --screenshot "$out" --page "$page" "$recording"
echo "$out"
