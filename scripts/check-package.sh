#!/usr/bin/env bash
# Builds the Debian package from a configured build folder and checks it as an installer would:
# desktop entry and AppStream metadata valid, icon and MIME files in place, and gridscope-cli
# working from the unpacked package with no source tree to fall back on.
#   scripts/check-package.sh [BUILD_DIR]     (default build/asan)
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
build=$(cd "${1:-build/asan}" && pwd)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

echo "== package: cpack in $build"
cmake --build "$build" -j "${JOBS:-$(nproc)}" >/dev/null
(cd "$build" && cpack -G DEB -B "$scratch/out" >/dev/null)
version=$(sed -n 's/^project(GridScope VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb="$scratch/out/gridscope_${version}_amd64.deb"
[[ -f "$deb" ]] || { echo "missing $deb" >&2; ls "$scratch/out" >&2; exit 1; }
echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"
depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "Depends: $depends"
echo "Recommends: $recommends"
fail() { echo "package check failed: $*" >&2; exit 1; }
[[ "$depends" == *libqt6core6* ]] || fail "Depends lacks the Qt libraries (shlibdeps)"
for p in texlive-latex-base texlive-latex-recommended texlive-pictures cm-super-minimal; do
  [[ "$recommends" == *"$p"* ]] || fail "Recommends lacks $p"
done

root="$scratch/root"
dpkg -x "$deb" "$root"
app=com.voltara.GridScope
for f in usr/bin/gridscope-cli \
         usr/share/applications/$app.desktop \
         usr/share/icons/hicolor/scalable/apps/$app.svg \
         usr/share/mime/packages/$app.xml \
         usr/share/metainfo/$app.metainfo.xml \
         usr/share/man/man1/gridscope-cli.1.gz \
         usr/share/gridscope/prodist_partial.xml usr/share/gridscope/tex_templates/table.tex; do
  [[ -e "$root/$f" ]] || fail "$f is not in the package"
done
if grep -q '^GRIDSCOPE_BUILD_GUI:BOOL=ON' "$build/CMakeCache.txt"; then
  [[ -x "$root/usr/bin/gridscope" ]] || fail "usr/bin/gridscope is not in the package"
fi
desktop-file-validate "$root/usr/share/applications/$app.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app.metainfo.xml"
grep -q 'MimeType=application/x-gridscope-pqa;text/csv;' "$root/usr/share/applications/$app.desktop" \
  || fail "the desktop entry does not offer GridScope for .pqa and .csv"
grep -q 'pattern="\*.pqa"' "$root/usr/share/mime/packages/$app.xml" && \
  grep -q 'pattern="\*.PQA"' "$root/usr/share/mime/packages/$app.xml" || fail "MIME globs"
if command -v update-mime-database >/dev/null; then
  mime=$scratch/mime
  mkdir -p "$mime/packages"
  cp "$root/usr/share/mime/packages/$app.xml" "$mime/packages/"
  update-mime-database "$mime" 2>/dev/null
  grep -q '^50:application/x-gridscope-pqa:\*\.PQA' "$mime/globs2" || fail "the MIME database does not take the type"
fi
# No grep -q at the end of a pipe: with pipefail its early exit would fail the writer.
zcat "$root/usr/share/man/man1/gridscope-cli.1.gz" | grep '^\.SH SYNOPSIS' >/dev/null || fail "man page"

# The unpacked program on its own: samples written by it, read by it, and the report's shipped
# standard and templates found in usr/share/gridscope. Where a private mount namespace can be
# had, the source tree's data folder is hidden meanwhile.
work="$scratch/work"
mkdir -p "$work"
cat > "$scratch/run.sh" <<RUN
set -euo pipefail
export ASAN_OPTIONS=detect_leaks=0 GRIDSCOPE_DATA_DIR="$work/data" GRIDSCOPE_TEMP_DIR="$work/tmp"
if [[ "\${1:-}" == hide ]]; then mount -t tmpfs tmpfs "$src/data"; fi
cd "$work"
cli="$root/usr/bin/gridscope-cli"
"\$cli" samples samples >/dev/null
"\$cli" info samples/rt4410_monitor.pqa >info.txt 2>err.txt
grep '^Data type = Monitor' info.txt >/dev/null
[[ ! -s err.txt ]]
"\$cli" report samples/rt4410_monitor.pqa --out report.pdf --no-compile --keep-tex tex >/dev/null
ls tex/*.tex >/dev/null
RUN
if unshare -m true 2>/dev/null; then
  unshare -m bash "$scratch/run.sh" hide
  echo "package: gridscope-cli ran from the unpacked package with the source data hidden"
else
  bash "$scratch/run.sh"
  echo "package: gridscope-cli ran from the unpacked package (no mount namespace to hide the source tree)"
fi
echo "package: all checks passed"
