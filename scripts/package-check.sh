#!/usr/bin/env bash
# Makes the Debian package from a build folder already built (default build/), checks it with
# lintian, installs it, runs the installed programs on a demonstration firm in a temporary folder
# and removes the package again. Fails when the package lacks a file the programs load at run time.
# Installs into this machine: run it where the tavrin package may come and go.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
fail() {
    echo "package check: $*" >&2
    exit 1
}
apt_get() { $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=300 "$@"; }

rm -f "$build"/tavrin_*.deb
# The README's command; on a tree the tests have built it only packs.
log="$(mktemp)"
cmake --build "$build" -j 2 --target package >"$log" 2>&1 || { cat "$log" >&2; fail "CPack could not make the package"; }
rm -f "$log"
debs=("$build"/tavrin_*_amd64.deb)
deb="${debs[0]}"
[ -f "$deb" ] || fail "no package was made in $build"
echo "made $deb"

# Errors fail the check; warnings are shown.
lintian --fail-on error "$deb" || fail "lintian found errors"

# What the programs load beside themselves: every help page and both scanner libraries.
listed="$(dpkg-deb -c "$deb" | awk '{print $6}')"
for page in "$root"/help/*; do
    grep -qx "./usr/share/tavrin/help/$(basename "$page")" <<<"$listed" || fail "help page $(basename "$page") missing"
done
for file in ./usr/lib/tavrin/libftrsim.so ./usr/lib/tavrin/libtavrin-fprint.so ./usr/bin/tavrin \
    ./usr/bin/tavrin-admin ./usr/bin/ftrsim ./usr/share/applications/tavrin.desktop; do
    grep -qx "$file" <<<"$listed" || fail "$file missing"
done

folder="$(mktemp -d)"
station=""
cleanup() {
    if [ -n "$station" ]; then kill "$station" 2>/dev/null || true; fi
    rm -rf "$folder"
    apt_get purge tavrin >/dev/null 2>&1 || true
}
trap cleanup EXIT
apt_get install "$deb" >/dev/null

# From the installed files only, as an administrator would run them.
cd "$folder"
unset TAVRIN_SCANNER_LIBRARY TAVRIN_DATABASE FTRSIM_DEVICE
export XDG_RUNTIME_DIR="$folder/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
/usr/bin/tavrin-admin --help >/dev/null
/usr/bin/tavrin-admin demo >/dev/null
# Read whole first: grep -q leaving early would end the writer with SIGPIPE, a failure under pipefail.
scanner="$(/usr/bin/tavrin-admin scanner)"
grep -q "/usr/lib/tavrin/libftrsim.so" <<<"$scanner" || fail "the installed scanner library is not loaded"
TAVRIN_SCANNER_LIBRARY=/usr/lib/tavrin/libtavrin-fprint.so /usr/bin/tavrin-admin scanner >/dev/null ||
    fail "the USB reader library does not load"
/usr/bin/ftrsim plug
/usr/bin/tavrin-admin backup --rotate backups --keep 2 >/dev/null

# The station holds a lock on its database file once it has opened it; /proc/locks shows it
# without taking it (a probe that took it could turn the starting station away).
QT_QPA_PLATFORM=offscreen /usr/bin/tavrin 2>"$folder/station.err" &
station=$!
inode="$(stat -c %i Tavrin.qor)"
for _ in $(seq 1 60); do
    kill -0 "$station" 2>/dev/null || { cat "$folder/station.err" >&2; fail "the station ended at start-up"; }
    if awk -v pid="$station" -v inode="$inode" \
        '$2 == "FLOCK" && $5 == pid { n = split($6, id, ":"); if (id[n] == inode) found = 1 } END { exit !found }' \
        /proc/locks; then
        kill "$station"
        wait "$station" || true
        station=""
        break
    fi
    sleep 1
done
[ -z "$station" ] || fail "the station did not open its database within a minute"
echo "the installed station, tavrin-admin and ftrsim ran"

cd /
apt_get purge tavrin >/dev/null
[ ! -e /usr/bin/tavrin ] && [ ! -e /usr/lib/tavrin ] || fail "the package left files behind"
echo "removed the package"
