#!/usr/bin/env bash
# Formatting of the project's own C++ sources, checked against .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "clang-format: all C++ sources formatted"
