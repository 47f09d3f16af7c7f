#!/usr/bin/env bash
# Runs a command beside a substitute cloud, for test programs that cannot
# start it themselves (Windows programs under Wine). The server's greeting
# line goes to the command as TOVIK_SUBSTITUTE_CLOUD; the server stops when
# the command ends, since its standard input closes then.
set -euo pipefail
here=$(dirname "$0")

coproc cloud { exec node "$here/server.mjs"; }
cloud_pid=$cloud_PID
to_cloud=${cloud[1]}
from_cloud=${cloud[0]}
read -r -t 30 greeting <&"$from_cloud" || { echo "the substitute cloud did not start" >&2; exit 1; }

status=0
# The command gets neither end of the server's pipes: a process it leaves
# behind (Wine's wineserver) would keep the server's input open.
TOVIK_SUBSTITUTE_CLOUD=$greeting "$@" {to_cloud}>&- {from_cloud}<&- || status=$?
exec {to_cloud}>&-
wait "$cloud_pid" 2>/dev/null || true
exit "$status"
