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
mkdir -p "$WINEPREFIX" "$HOME"

cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# One wineserver for the whole run, kept running while no Windows program
# does. Debian's wineserver command stops the server the moment its last
# program ends, and the prefix's services with it; the tests, started one
# after another, then met a prefix that was shutting down or starting anew
# (each time with a new boot), where the service manager did not answer.
# Its standard streams must not be the caller's: they would stay open for as
# long as the server runs, and ctest would wait on them.
if ! wineserver -p >"$scratch/wineserver.log" 2>&1 </dev/null; then
  echo "wineserver did not start:" >&2
  cat "$scratch/wineserver.log" >&2
  exit 1
fi

# Debian's wine64 comes without Wine's preloader, which reserves the
# addresses a Windows program needs before Linux lays out the process.
# Linux puts the loader's heap at random within a gigabyte that holds the
# page Wine maps at 0x7ffe0000 for every program; a start that drew it ended
# at once, silently, with "failed to map the shared user data". Without
# address randomization the heap always starts 48 MB below that page. Every
# Windows program of the run (the boot, the tests, what they start) inherits
# this. Where the system does not allow it (a container's default seccomp
# profile), the run goes on with randomization and wine-emulator.sh starts a
# program again when Wine failed this way.
no_aslr=(setarch "$(uname -m)" --addr-no-randomize)
if ! "${no_aslr[@]}" true 2>/dev/null; then
  echo "with-wine.sh: address randomization cannot be turned off here; Wine may fail to start a program now and then" >&2
  no_aslr=()
fi

# Boots the prefix, with the same care for the standard streams: the
# prefix's services outlive the boot.
"${no_aslr[@]}" wine cmd /c exit >/dev/null 2>&1 </dev/null
export TOVIK_WINE_PREFIX_READY=1
"${no_aslr[@]}" "$@"
