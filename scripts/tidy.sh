#!/usr/bin/env bash
# clang-tidy over the project's own C++ sources (tests, fuzzers and
# benchmarks aside) that a configured build compiles, with its compile
# commands. scripts/tidy.sh BUILD [OTHER]: with OTHER, only the files that
# OTHER does not compile (the Windows build after the Linux one).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
other=${2:-}

compiled() { grep -o '"file": "[^"]*"' "$1/compile_commands.json" | sed 's/"file": "//;s/"$//' | sort -u; }
files=$(git ls-files 'src/*.cpp' 'config/*.cpp' 'tools/*.cpp' | grep -v '_test\.cpp$' | sed "s|^|$PWD/|" | sort |
  comm -12 - <(compiled "$build"))
[ -z "$other" ] || files=$(comm -23 <(echo "$files") <(compiled "$other"))

# A cross build's standard library headers are its compiler's own, which
# clang does not find by itself.
extra=()
compiler=$(grep -m1 -o '"command": "[^ ]*' "$build/compile_commands.json" | sed 's/"command": "//')
if [[ $compiler == *mingw32* ]]; then
  while read -r dir; do extra+=("--extra-arg=-isystem$dir"); done < <(
    "$compiler" -xc++ -E -v /dev/null 2>&1 | sed -n '/#include <...> search starts here:/,/End of search list./p' |
      grep '^ ' | grep '/c++' | sed 's/^ *//')
fi

if [ -n "$files" ]; then
  echo "$files" | tr '\n' '\0' |
    xargs -0 -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet "${extra[@]}" 2>&1 |
    { grep -v ' warnings\? generated\.$' || true; }
fi
echo "clang-tidy: no findings"
