#!/usr/bin/env bash
# Installs what is missing, builds, and starts the clock station on Tavrin.qor of the current folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build"
exec "$root/build/tavrin" "$@"
