#!/usr/bin/env bash
# Configures and builds into the given folder (default build/) with extra CMake arguments, through
# ccache when it is installed. Targets after "--" are built instead of everything:
#   build.sh build -DTAVRIN_WERROR=ON -- tavrin tavrin-admin
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build}"
shift || true
cmake_args=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    cmake_args+=("$1")
    shift
done
[ $# -gt 0 ] && shift
targets=()
for target in "$@"; do targets+=(--target "$target"); done
launcher=()
if command -v ccache >/dev/null; then
    # Paths relative to the checkout, so that every clone and worktree shares one cache.
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" "${cmake_args[@]}" >/dev/null
cmake --build "$dir" -j 2 "${targets[@]}"
