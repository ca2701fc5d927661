#!/usr/bin/env bash
# Installs what is missing, builds the station with what it loads, and starts it on Tavrin.qor of the
# current folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build" -- tavrin tavrin-admin ftrsim ftrsim_tool
exec "$root/build/tavrin" "$@"
