#!/bin/sh
# ctest's emulator for the Windows tests (cmake/mingw-w64-x86_64.cmake): runs
# a test program under Wine, but only inside the private prefix that
# scripts/with-wine.sh makes, never in the user's own.
if [ -z "${TOVIK_WINE_PREFIX_READY:-}" ]; then
  echo "Run the Windows tests through scripts/with-wine.sh" >&2
  exit 2
fi
exec wine "$@"
