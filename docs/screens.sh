#!/usr/bin/env bash
# The screenshot tour: every screen of the program on demo data, at 1366×768 and 1920×1080,
# written as PNG files into the folder given (default: screens/).
#   docs/screens.sh [folder]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-screens}
cmake --build "$top/build" --target k7-screens
mkdir -p "$out"
xvfb-run -a -s "-screen 0 1920x1080x24" "$top/build/k7-screens" "$out"
