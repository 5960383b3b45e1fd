#!/usr/bin/env bash
# Installs the Debian packages the build (and, with --test, the test suite) needs.
# Only what is missing is installed, so a second run costs one dpkg query.
set -euo pipefail

build_pkgs=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-svg-dev libqcustomplot-dev
  libcurl4-openssl-dev libgsf-1-dev libxlsxwriter-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # pdflatex and the LaTeX packages of the report templates (pgfplots from texlive-pictures,
  # scalable T1 fonts from cm-super-minimal)
  texlive-latex-base texlive-latex-recommended texlive-pictures cm-super-minimal
)
test_pkgs=(
  xvfb xauth
  # the README's screenshots: a window manager, clicks and a screen dump under Xvfb
  openbox xdotool x11-apps netpbm
  python3-numpy python3-pandas python3-xlrd python3-xlwt python3-openpyxl time
  python3-pyftpdlib
  libreoffice-draw-nogui libreoffice-calc-nogui
  poppler-utils
  # the package check (desktop-file-validate, appstreamcli, dpkg-shlibdeps) and the fuzz targets
  desktop-file-utils appstream dpkg-dev
  clang libclang-rt-dev
)

want=("${build_pkgs[@]}")
[[ "${1:-}" == "--test" ]] && want+=("${test_pkgs[@]}")

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
