#!/usr/bin/env bash
# Takes the README's chart pictures under Xvfb with a window manager (openbox): two cursors with
# their readout, and the jump from an event of the Events page to the Trends page.
#   tools/chart_screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
recording=samples/kls8000_monitor.pqa
[[ -f $recording ]] || "$build/src/cli/gridscope-cli" samples samples >/dev/null
mkdir -p docs

shoot() {
  xvfb-run -a -s "-screen 0 1280x860x24" sh -c 'openbox >/dev/null 2>&1 & sleep 1; "$@"; status=$?; kill $! 2>/dev/null; exit $status' sh "$@"
}
shoot "$build/src/gui/gridscope" --page Trends --check "Voltage RMS" --check Frequency \
  --cursors 300,450 --screenshot docs/cursors.png "$recording"
shoot "$build/src/gui/gridscope" --event 1 --screenshot docs/event_jump.png "$recording"
echo docs/cursors.png docs/event_jump.png
