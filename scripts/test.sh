#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, runs every test, checks the formatting,
# makes the Debian package from that build and tries it installed, runs the tests again in an
# address-, leak- and undefined-behaviour-sanitizer build, and fuzzes the archive reader for half a
# minute from the real archives in tests/maintenance/fuzz-seeds.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
export QT_QPA_PLATFORM=offscreen TZ=Asia/Hong_Kong
step() { printf '\n== %s (%s)\n' "$1" "$(date +%T)"; }

step "build"
"$root/scripts/build.sh" "$root/build" -DTAVRIN_WERROR=ON
step "tests"
(cd "$root/build" && ctest --output-on-failure -j 2 --timeout 600)
step "formatting"
cmake --build "$root/build" --target check-format
step "package"
"$root/scripts/package-check.sh" "$root/build"

step "sanitizer build"
# Line tables are all the sanitizers' stack traces need; -O1, as the sanitizers advise, compiles a
# fifth faster than -O2 and the tests still run in a few minutes.
"$root/scripts/build.sh" "$root/build-asan" -DTAVRIN_WERROR=ON -DTAVRIN_SANITIZE=ON -DTAVRIN_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
step "tests under the sanitizers"
(cd "$root/build-asan" &&
    ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j 2 --timeout 900)

step "fuzzing the archive reader"
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVRIN_BENCH=OFF >/dev/null
cmake --build "$root/build-fuzz" --target fuzz_TBackupFile -j 2
corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
cp "$root"/tests/maintenance/fuzz-seeds/* "$corpus/"
"$root/build-fuzz/tests/maintenance/fuzz_TBackupFile" -max_total_time=30 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$corpus" 2>&1 | tail -n 12
step "done"
