#!/usr/bin/env bash
# Installs everything that building, running and testing Tovik needs on
# Debian 12: Debian packages, then the page's npm packages. Safe to run again;
# quick when everything is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # build
  build-essential cmake ninja-build pkg-config git ca-certificates curl openssl
  clang libclang-rt-14-dev clang-format clang-tidy
  # native libraries
  libcurl4-openssl-dev libssl-dev nlohmann-json3-dev brotli libbrotli-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libsecret-1-dev libdbusmenu-glib-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  dbus dbus-x11 gnome-keyring libsecret-tools
  xvfb xauth openbox trayer xdotool x11-utils chromium fonts-noto-cjk
  # the Windows build (mingw-w64) and its tests (Wine); dpkg-dev unpacks
  # Debian's brotli source for it
  g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64 dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The Windows build compiles Brotli's decoder from Debian's own source
# package, fetched with apt through a source list of its own (the system's
# lists are left as they are) and unpacked once into a fixed folder.
brotli_source=/usr/local/src/tovik-deps/brotli
if [ ! -f "$brotli_source/c/dec/decode.c" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/lists/partial" "$work/cache/archives/partial"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
    >"$work/sources.list"
  apt_source=(-o "Dir::Etc::SourceList=$work/sources.list" -o Dir::Etc::SourceParts=/nonexistent
    -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache" -o APT::Sandbox::User=root)
  apt-get "${apt_source[@]}" update -qq
  (cd "$work" && apt-get "${apt_source[@]}" source -qq brotli >/dev/null)
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo mkdir -p "$(dirname "$brotli_source")"
  $sudo rm -rf "$brotli_source"
  $sudo cp -r "$work"/brotli-*/ "$brotli_source"
  rm -rf "$work"
  trap - EXIT
fi

# The machine image carries Node.js 20 and npm; Debian's own nodejs is older.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "Node.js 20 and npm are needed to build the page" >&2
  exit 1
fi

# npm ci only when the lock file changed since the last install.
if [ -f web/package-lock.json ]; then
  stamp=web/node_modules/.tovik-lock
  if ! cmp -s web/package-lock.json "$stamp" 2>/dev/null; then
    (cd web && npm ci --no-audit --no-fund --loglevel=error)
    cp web/package-lock.json "$stamp"
  fi
fi
