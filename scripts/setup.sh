#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the program needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache
  clang libclang-rt-dev
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev libqt6opengl6-dev qt6-translations-l10n
  libcurl4-openssl-dev nlohmann-json3-dev libminizip-dev zlib1g-dev libssl-dev
  libcpp-httplib-dev libsqlite3-dev sqlite3
  libxlsxwriter-dev qt6-charts-dev python3-openpyxl nginx-light
  qtkeychain-qt6-dev libsecret-1-0
  libgtest-dev libgmock-dev
  fonts-noto-cjk
  xvfb xauth x11-utils xdotool imagemagick libxcb1-dev
  uidmap
  openssl libnss3-tools curl
  dbus-daemon dbus-bin libglib2.0-bin gnome-keyring
  dpkg-dev desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
