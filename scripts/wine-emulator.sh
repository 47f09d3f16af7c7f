#!/usr/bin/env bash
# ctest's emulator for the Windows tests (cmake/mingw-w64-x86_64.cmake): runs
# a test program under Wine, but only inside the private prefix that
# scripts/with-wine.sh makes, never in the user's own.
#
# Wine's own error messages are kept out of the test's output. When the run
# fails, they follow it, with Wine's exit status and, for a program that
# printed nothing or ended without GoogleTest's summary, a line that says so:
# that is how a program that Wine could not start, or that died before its
# first line, shows in the log. A program that ends with status 0 but
# without the summary fails.
set -uo pipefail
if [ -z "${TOVIK_WINE_PREFIX_READY:-}" ]; then
  echo "Run the Windows tests through scripts/with-wine.sh" >&2
  exit 2
fi

logs=$(mktemp -d "${TMPDIR:-/tmp}/tovik-wine-run.XXXXXX")
trap 'rm -rf "$logs"' EXIT

# Wine's debug lines ("0024:err:ntlm:…", or "err:virtual:…" before the first
# thread exists) and its loader's messages ("wine: …") go to a file; the
# program's own lines on its standard error go on as they came.
keep_wine_lines() {
  awk -v wine="$logs/wine" '
    /^([0-9a-f]+:)*(err|fixme|warn|trace):|^wine( client error)?: / { print >> wine; fflush(wine); next }
    { print > "/dev/stderr"; fflush("/dev/stderr") }'
}

run_wine() {
  {
    WINEDEBUG=-all,err+all wine "$@" 2>&1 1>&3 3>&- | keep_wine_lines
    exit "${PIPESTATUS[0]}"
  } 3>&1 | tee "$logs/output"
  return "${PIPESTATUS[0]}"
}

program=$(basename "$1")
run_wine "$@"
status=$?
# Wine's own start failing, before the program's first instruction: where
# with-wine.sh could not turn address randomization off, the loader's heap
# can lie where Wine maps the shared user data. Nothing of the test has run,
# so it is started once more.
if [ ! -s "$logs/output" ] && grep -q 'failed to map the shared user data' "$logs/wine" 2>/dev/null; then
  echo "== Wine could not start $program (it failed to map the shared user data); starting it again" >&2
  rm -f "$logs/wine"
  run_wine "$@"
  status=$?
fi

summary='^\[==========\] [0-9]+ tests? from [0-9]+ test suites? ran\.'
has_summary=0
grep -Eq "$summary" "$logs/output" && has_summary=1
if [ "$status" -eq 0 ] && [ "$has_summary" -eq 1 ]; then
  exit 0
fi

{
  echo
  if [ ! -s "$logs/output" ]; then
    echo "== $program printed nothing: Wine did not start it, or it died before its first line."
  elif [ "$has_summary" -eq 0 ]; then
    echo "== $program ended without GoogleTest's summary."
  fi
  echo "== Wine's exit status: $status"
  if [ -s "$logs/wine" ]; then
    echo "== Wine's error output:"
    cat "$logs/wine"
  else
    echo "== Wine wrote no error output."
  fi
} >&2
if [ "$status" -eq 0 ]; then
  exit 1
fi
exit "$status"
