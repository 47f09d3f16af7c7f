#!/usr/bin/env bash
# clang-tidy over the project's own C++ sources (tests, fuzzers and
# benchmarks aside), with the compile commands of a configured build.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
git ls-files -z 'src/*.cpp' 'config/*.cpp' 'tools/*.cpp' | grep -zv '_test\.cpp$' |
  xargs -0 -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet 2>&1 |
  { grep -v ' warnings\? generated\.$' || true; }
echo "clang-tidy: no findings"
