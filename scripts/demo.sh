#!/usr/bin/env bash
# Tries the clock station without a scanner: a fresh demonstration firm in FOLDER (default
# ~/tavrin-demo), the virtual scanner plugged, the station started there. Running it again starts
# over. With --no-station everything is prepared but the station is not started.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TAVRIN_BUILD:-$root/build}"

start_station=1
if [ "${1:-}" = "--no-station" ]; then
    start_station=0
    shift
fi
folder="${1:-$HOME/tavrin-demo}"

if [ ! -x "$build/tavrin" ] || [ ! -x "$build/tavrin-admin" ] || [ ! -x "$build/ftrsim/ftrsim" ]; then
    "$root/scripts/install-deps.sh"
    # Only what the demonstration starts: the tests and benchmarks are for the engineer.
    "$root/scripts/build.sh" "$build" -- tavrin tavrin-admin ftrsim ftrsim_tool
fi

mkdir -p "$folder"
folder="$(cd "$folder" && pwd)"
marker="$folder/.tavrin-demo"
# Only a folder this script made is started over: a firm's own data is never touched.
if [ -e "$folder/Tavrin.qor" ] && [ ! -e "$marker" ]; then
    echo "$folder 已有資料庫, 不是示範資料夾; 請選另一個資料夾." >&2
    exit 1
fi
rm -rf "$folder/Tavrin.qor" "$folder/Tavrin.qor-wal" "$folder/Tavrin.qor-shm" "$folder/demo-fingers"
touch "$marker"

cd "$folder"
"$build/ftrsim/ftrsim" plug
"$build/tavrin-admin" demo >/dev/null

cat <<TEXT
示範公司已載入 $folder
打卡站開啟後按 F2 (開始打卡), 然後在另一個終端機把手指放上虛擬指模機:

    "$build/ftrsim/ftrsim" place "$folder/demo-fingers/employee-1001-1.pgm"

三秒後放上同一員工的另一個指模就下班: employee-1001-2.pgm. 員工 1001 至 1006, 每人有 3 個指模.
拔除指模機: "$build/ftrsim/ftrsim" unplug    重新開始: $0 $folder
TEXT

if [ "$start_station" -eq 1 ]; then
    exec "$build/tavrin"
fi
