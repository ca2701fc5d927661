#!/usr/bin/env bash
# Installs every Debian 12 package the build, the station, the tests and the package check need.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
packages=(
    cmake ninja-build g++ pkg-config clang
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libsqlite3-dev sqlite3 libpq-dev postgresql libsodium-dev libxlsxwriter-dev zlib1g-dev
    libcanberra-dev sound-theme-freedesktop
    libfprint-2-dev libglib2.0-dev
    fonts-arphic-uming fonts-noto-cjk
    poppler-utils unzip xauth
    strace
    qt6-translations-l10n
    dpkg-dev file lintian
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    $SUDO apt-get update -q
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
