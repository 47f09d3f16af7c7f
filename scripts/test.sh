#!/usr/bin/env bash
# The test command: installs what is missing, then builds and runs every test
# (native, page, end to end) in the normal build, then the Windows test build
# and its tests under Wine, then the native tests again under AddressSanitizer +
# UndefinedBehaviorSanitizer and the concurrency tests under
# ThreadSanitizer, then short fuzzing runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)

echo "== formatting"
scripts/lint.sh
build() {
  cmake --preset "$1" >/dev/null
  cmake --build "build/$1" -j "$jobs"
}
run_ctest() {
  local dir=$1
  shift
  scripts/with-desktop.sh ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs" "$@"
}

echo "== normal build"
build default
scripts/tidy.sh build/default
run_ctest build/default
echo "== the README's pictures of the popup (written to build/default/screenshots)"
scripts/screenshots.sh build/default/screenshots

echo "== Windows: cross-compiled with mingw-w64, tests under Wine"
# The test flavour and its tests, with the product program built beside them.
build windows-tests
scripts/tidy.sh build/windows-tests build/default
# On the test desktop's display: the tray and window tests need one, and
# Wine's own notification area stands in for the taskbar's there.
scripts/with-desktop.sh scripts/with-wine.sh ctest --test-dir build/windows-tests --output-on-failure \
  --no-tests=error -j "$jobs"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
build asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp run_ctest build/asan -L native -LE desktop

echo "== ThreadSanitizer"
build tsan
TSAN_OPTIONS=halt_on_error=1 run_ctest build/tsan -L tsan --no-tests=ignore

echo "== fuzzing"
build fuzz
ctest --test-dir build/fuzz --output-on-failure --no-tests=ignore -j "$jobs" -L fuzz
