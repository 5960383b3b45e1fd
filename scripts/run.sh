#!/usr/bin/env bash
# Installs what is missing, builds the optimised programs, writes the demo recordings into
# samples/ and opens the monitoring recording.
#   scripts/run.sh            the desktop application (needs a display)
#   scripts/run.sh --cli      the same recording printed by gridscope-cli (no display needed)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh release --target gridscope gridscope-cli

cli=build/release/src/cli/gridscope-cli
gui=build/release/src/gui/gridscope
"$cli" samples samples >/dev/null
recording=samples/rt4410_monitor.pqa

if [[ "${1:-}" == "--cli" || ( -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ) ]]; then
  [[ "${1:-}" == "--cli" ]] || echo "No display found: printing the recording instead (see README for Xvfb)." >&2
  exec "$cli" info "$recording"
fi
exec "$gui" "$recording"
