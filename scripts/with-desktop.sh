#!/usr/bin/env bash
# Runs a command inside a private desktop: a temporary HOME and runtime
# directory, Xvfb with openbox, a D-Bus session and an unlocked
# gnome-keyring. Everything it starts is stopped by PID when the command ends.
set -euo pipefail

scratch=$(mktemp -d /tmp/tovik-desktop.XXXXXX)
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" XDG_CONFIG_HOME="$scratch/home/.config" \
  XDG_DATA_HOME="$scratch/home/.local/share" XDG_CACHE_HOME="$scratch/home/.cache"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export NO_AT_BRIDGE=1 GDK_BACKEND=x11 LIBGL_ALWAYS_SOFTWARE=1

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# Xvfb takes a free display number itself, which two runs at once cannot
# both get, and writes it down once it accepts connections.
mkfifo "$scratch/display"
exec 3<>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 30 -u 3 display || { echo "Xvfb did not start" >&2; cat "$scratch/xvfb.log" >&2; exit 1; }
exec 3<&-
export DISPLAY=":$display"

# The keyring's password is not empty on purpose: an empty one makes the
# daemon try to prompt. The daemon runs in the foreground so that it is
# stopped by its PID with everything else.
dbus-run-session -- bash -c '
  set -e
  printf test | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
  keyring_pid=$!
  openbox --sm-disable >/dev/null 2>&1 &
  openbox_pid=$!
  trap "kill $keyring_pid $openbox_pid 2>/dev/null || true" EXIT
  owned() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
      string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"
  }
  for _ in $(seq 100); do owned && break; sleep 0.1; done
  owned || { echo "gnome-keyring-daemon did not start" >&2; exit 1; }
  "$@"
' bash "$@"
