#!/usr/bin/env bash
# Installs every package the build, the programs and the tests need. Safe to run again.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
PACKAGES=(
  cmake g++ ninja-build pkg-config
  qt6-base-dev qt6-serialport-dev
  qt6-translations-l10n
  libfbclient2 firebird3.0-server-core firebird-dev firebird3.0-utils firebird3.0-server
  libquazip1-qt6-dev libfreexl-dev libzint-dev libxlsxwriter-dev libsodium-dev
  libgtest-dev libgmock-dev
  fonts-liberation2 poppler-utils
  cups printer-driver-cups-pdf
  xvfb xdotool x11-utils trayer
  ccache clang-format
)
# Real package names only (a virtual one is never reported installed): nothing is
# fetched when every package is installed already.
installed=" $({ dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${PACKAGES[@]}" 2>/dev/null || true; } \
  | awk '$1 ~ /^.i/ { printf "%s ", $NF }')"
missing=()
for package in "${PACKAGES[@]}"; do
  [[ "$installed" == *" $package "* ]] || missing+=("$package")
done
if [ "${#missing[@]}" -gt 0 ]; then
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq "${missing[@]}"
fi
