#!/usr/bin/env bash
# Builds the .deb from what is already built, unpacks it into a scratch root and starts the
# unpacked k7 with --provision on a fresh user: its home must be made in the user's data
# folder, not beside the program. Exit 77 (skipped) where dpkg-deb or dpkg-shlibdeps is missing.
# Usage: tst_package.sh BUILD_DIR CPACK
set -euo pipefail
build=$1 cpack=$2
if ! command -v dpkg-deb >/dev/null; then
  echo "SKIP: dpkg-deb is not installed (not a Debian system); the package cannot be built"
  exit 77
fi
if ! command -v dpkg-shlibdeps >/dev/null || ! command -v file >/dev/null; then
  echo "SKIP: dpkg-shlibdeps (dpkg-dev) or file is missing; ./k7 test installs them"
  exit 77
fi
tmp=$(mktemp -d /tmp/k7pkg.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

if ! "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/out" >"$tmp/cpack.log" 2>&1; then
  cat "$tmp/cpack.log"; fail "cpack could not build the package"
fi
deb=$(ls "$tmp"/out/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "cpack made no .deb"
dpkg-deb -x "$deb" "$tmp/root"
root=$tmp/root
for f in usr/bin/k7 usr/bin/ConnWizard usr/share/applications/cn.lanzhou.K7.desktop \
  usr/share/metainfo/cn.lanzhou.K7.metainfo.xml usr/share/icons/hicolor/scalable/apps/cn.lanzhou.K7.svg \
  usr/share/doc/k7/copyright usr/share/doc/k7/changelog.Debian.gz usr/share/k7/templates/frx_bills.fr3; do
  [ -e "$root/$f" ] || fail "$f is not in the package"
done
dpkg-deb -f "$deb" Depends | grep -q libqt6core6 || fail "the package names no Qt dependency"

# A fresh user: nothing in his data folder yet.
export HOME=$tmp/home XDG_DATA_HOME=$tmp/home/data QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"
unset XDG_CONFIG_HOME
if ! "$root/usr/bin/k7" --provision >"$tmp/provision.log" 2>&1; then
  cat "$tmp/provision.log"; fail "the installed k7 --provision failed"
fi
[ -f "$XDG_DATA_HOME/k7/Config.ini" ] || fail "no Config.ini in \$XDG_DATA_HOME/k7"
[ -f "$XDG_DATA_HOME/k7/k7.db" ] || fail "no k7.db in \$XDG_DATA_HOME/k7"
[ ! -e "$root/usr/bin/Config.ini" ] || fail "the installed program wrote beside itself"

# --home still wins.
"$root/usr/bin/k7" --home "$tmp/elsewhere" --provision >"$tmp/home.log" 2>&1 ||
  { cat "$tmp/home.log"; fail "k7 --home DIR --provision failed"; }
[ -f "$tmp/elsewhere/k7.db" ] || fail "--home DIR was not used"
echo "PASS: $(basename "$deb") installs and makes the home in \$XDG_DATA_HOME/k7"
