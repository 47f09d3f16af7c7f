#!/usr/bin/env bash
# Builds the product program and runs it on the current desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build build/release -j "$(nproc)"
exec build/release/src/lib/tovik "$@"
