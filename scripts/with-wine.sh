#!/usr/bin/env bash
# Runs a command (usually ctest over build/windows-tests) with a private Wine
# prefix: WINEPREFIX and HOME in a temporary folder, Wine's own debug output
# off, Mono and Gecko never installed. The prefix is made first, so that
# every test program finds it ready; its wineserver is stopped and the folder
# removed when the command ends.
set -euo pipefail

scratch=$(mktemp -d /tmp/tovik-wine.XXXXXX)
export WINEPREFIX="$scratch/prefix" HOME="$scratch/home" WINEARCH=win64 WINEDEBUG=-all \
  WINEDLLOVERRIDES="mscoree=;mshtml="
mkdir -p "$HOME"

cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# Boots the prefix. Its standard streams must not be the caller's: the
# wineserver it leaves running would keep ctest's pipes open, and ctest
# would wait on them for ever.
wine cmd /c exit >/dev/null 2>&1 </dev/null
export TOVIK_WINE_PREFIX_READY=1
"$@"
