#!/usr/bin/env bash
# Takes the README's pictures of the desktop under Xvfb with a window manager: the File menu with
# its recent files, and two recordings dropped onto the window from a file window.
#   tools/desktop_screenshots.sh [OUT_FOLDER] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs}
build=${2:-build/release}

if [[ -z ${DISPLAY_READY:-} ]]; then
  scripts/install-deps.sh --test >/dev/null
  if [[ $build == build/release ]]; then
    scripts/build.sh release --target gridscope gridscope-cli gridscope-drag-source >/dev/null
  fi
  [[ -f samples/kls8000_monitor.pqa ]] || "$build/src/cli/gridscope-cli" samples samples >/dev/null
  mkdir -p "$out"
  exec env DISPLAY_READY=1 xvfb-run -a -s "-screen 0 1024x720x24" "$0" "$out" "$build"
fi

# Inside Xvfb from here.
config=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$config"' EXIT
export XDG_CONFIG_HOME=$config
# Plain visuals, so that xwd sees the menus' pixels.
export XLIB_SKIP_ARGB_VISUALS=1 ASAN_OPTIONS=detect_leaks=0
openbox >/dev/null 2>&1 &
sleep 1

# The root window's dump shows Qt's pop-up menus black, so each menu window is dumped on its own
# and pasted over it, bottom first.
shot() {
  local picture=$config/shot.pnm
  xwd -root -silent | xwdtopnm >"$picture" 2>/dev/null
  xwininfo -root -children | { grep '("gridscope" "GridScope")' || true; } | tac |
    while read -r id _ _ _ geometry _; do
      [[ $geometry =~ ^([0-9]+)x([0-9]+)\+(-?[0-9]+)\+(-?[0-9]+)$ ]] || continue
      ((BASH_REMATCH[1] > 10 && BASH_REMATCH[2] > 10)) || continue
      xwd -id "$id" -silent | xwdtopnm 2>/dev/null >"$config/menu.pnm"
      pnmpaste "$config/menu.pnm" "${BASH_REMATCH[3]}" "${BASH_REMATCH[4]}" "$picture" >"$config/next.pnm"
      mv "$config/next.pnm" "$picture"
    done
  pnmtopng "$picture" >"$1"
}
main_window() {
  for _ in $(seq 60); do
    id=$(xdotool search --name "Voltara Power Analyzer" 2>/dev/null | head -1) && [[ -n $id ]] && { echo "$id"; return; }
    sleep 0.5
  done
  echo "the main window did not show" >&2
  exit 1
}
place() { xdotool windowsize "$1" "$2" "$3"; xdotool windowmove "$1" "$4" "$5"; sleep 1; }

# The File menu with its recent files, after two recordings were opened.
"$build/src/gui/gridscope" samples/rt4410_monitor.pqa samples/kls8000_harmonics.pqa >/dev/null 2>&1 &
app=$!
win=$(main_window)
sleep 3
place "$win" 1000 680 10 20
xdotool key --window "$win" alt+f
sleep 1
xdotool key Down Right
sleep 1.5
shot "$out/menu.png"
xdotool key Escape Escape
kill "$app"
wait "$app" 2>/dev/null || true

# Two recordings dragged from a file window onto the empty main window.
"$build/src/gui/gridscope" >/dev/null 2>&1 &
app=$!
win=$(main_window)
sleep 2
place "$win" 760 560 250 120
"$build/tools/drag_source/gridscope-drag-source" samples/kls8000_monitor.pqa samples/rt4410_export_wye.csv >/dev/null 2>&1 &
for _ in $(seq 40); do
  source=$(xdotool search --name "^Files$" 2>/dev/null | head -1) && [[ -n $source ]] && break
  sleep 0.5
done
sleep 1
xdotool windowmove "$source" 10 30
sleep 1
eval "$(xdotool getwindowgeometry --shell "$source")"
xdotool mousemove $((X + 40)) $((Y + 20)) mousedown 1
for step in $(seq 1 20); do
  xdotool mousemove $((X + 40 + step * 25)) $((Y + 20 + step * 18))
  sleep 0.1
done
xdotool mouseup 1
sleep 6
shot "$out/drag_and_drop.png"
kill "$app"
echo "$out/menu.png $out/drag_and_drop.png"
