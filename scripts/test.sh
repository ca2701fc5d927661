#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, runs every test, then runs the tests
# again in an address- and undefined-behaviour-sanitizer build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
export QT_QPA_PLATFORM=offscreen TZ=Asia/Hong_Kong

"$root/scripts/build.sh" "$root/build" -DTAVRIN_WERROR=ON
(cd "$root/build" && ctest --output-on-failure -j 2 --timeout 600)

"$root/scripts/build.sh" "$root/build-asan" -DTAVRIN_WERROR=ON -DTAVRIN_SANITIZE=ON -DTAVRIN_BENCH=OFF
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --output-on-failure -j 2 --timeout 900)
