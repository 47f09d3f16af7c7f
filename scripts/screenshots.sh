#!/usr/bin/env bash
# Takes the README's pictures of the real popup, light and dark, from the
# normal build (scripts/test.sh builds it): scripts/screenshots.sh [FOLDER]
# writes FOLDER/popup-light.png and FOLDER/popup-dark.png (default: docs).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs}
mkdir -p "$out"
shot=build/default/tests/e2e/tovik_popup_screenshot
scripts/with-desktop.sh "$shot" "$out/popup-light.png"
scripts/with-desktop.sh "$shot" "$out/popup-dark.png" dark
