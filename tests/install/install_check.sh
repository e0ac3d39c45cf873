#!/usr/bin/env bash
# The game installed, moved and packaged, as a player or a distribution gets it:
#   tests/install/install_check.sh BUILD_DIR
# 1. `cmake --install` into a prefix: the program, the content, the desktop entry, the icons, the
#    metainfo and the licences where desktops and package tools look (validated when the
#    validators are installed); nothing of the content tools.
# 2. The prefix moved elsewhere still runs (--version, the headless demo), a lone copied binary
#    says where it looked for its content.
# 3. The .deb (CPack): unpacked with dpkg-deb -x it runs from there, and `dpkg -I` lists the
#    libraries it needs as dependencies.
set -euo pipefail
build=$(cd "${1:?usage: install_check.sh BUILD_DIR}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/ws-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "install_check: $*" >&2; exit 1; }
# Nothing of the developer's own set-up reaches the installed game.
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_STATE_HOME="$work/home/state"
unset WAVESTRIKE_CONTENT
mkdir -p "$HOME"

# Runs an installed program: its version line, then the demo headless on a scratch folder.
runs() {
  local bin=$1 share=$2
  "$bin" --version | grep -Eq '^wavestrike [0-9]+\.[0-9]+\.[0-9]+ \(commit [^ ]+\)$' ||
    fail "$bin --version: $("$bin" --version 2>&1)"
  "$bin" --headless --scenario "$share/demo.scn" >"$work/demo.out" 2>&1 ||
    { cat "$work/demo.out" >&2; fail "$bin: the headless demo failed"; }
  grep -q '^wavestrike: data folder .* (scratch' "$work/demo.out" || fail "$bin: no scratch data line"
}

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/wavestrike share/wavestrike/build.json share/wavestrike/demo.scn share/wavestrike/fonts/DejaVuSans.ttf \
         share/wavestrike/fonts/DejaVuSans-Bold.ttf share/wavestrike/config/ads.json \
         share/applications/com.tarvello.wavestrike.desktop share/metainfo/com.tarvello.wavestrike.metainfo.xml \
         share/doc/wavestrike/LICENSE share/doc/wavestrike/COPYING.DejaVu; do
  [ -s "$prefix/$f" ] || fail "not installed: $f"
done
for s in 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${s}x${s}/apps/com.tarvello.wavestrike.png"
  [ -s "$icon" ] || fail "no ${s}px icon"
  file "$icon" | grep -q "PNG image data, $s x $s" || fail "icon not $s px: $(file "$icon")"
done
[ ! -e "$prefix/share/wavestrike/tools" ] || fail "the content tools were installed"
[ ! -e "$prefix/share/wavestrike/icons" ] || fail "the icons were installed as content"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/com.tarvello.wavestrike.desktop"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/com.tarvello.wavestrike.metainfo.xml" >/dev/null
fi

[ -n "$(find "$prefix" -path '*/wavestrike/libwavestrike-desktop.so')" ] || fail "the window module was not installed"

mv "$prefix" "$work/moved"
runs "$work/moved/bin/wavestrike" "$work/moved/share/wavestrike"
# The moved tree still finds its window module (and then no display).
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$work/moved/bin/wavestrike" --data-dir "$work/nowindow" \
  2>"$work/nowindow.err" && fail "a window opened without a display"
grep -q "cannot open the game window" "$work/nowindow.err" && ! grep -q "libwavestrike-desktop" "$work/nowindow.err" ||
  fail "the moved tree's window: $(cat "$work/nowindow.err")"
cp "$work/moved/bin/wavestrike" "$work/lone"
if "$work/lone" --headless --scenario "$work/moved/share/wavestrike/demo.scn" 2>"$work/lone.err"; then
  fail "a binary without content ran"
fi
grep -q "no content folder (build.json): looked in $work/content, " "$work/lone.err" || fail "lone binary: $(cat "$work/lone.err")"
WAVESTRIKE_CONTENT="$work/moved/share/wavestrike" "$work/lone" --headless --scenario "$work/moved/share/wavestrike/demo.scn" \
  >/dev/null || fail "WAVESTRIKE_CONTENT was not used"
[ ! -e "$XDG_DATA_HOME" ] || fail "a tool's run wrote the player's save"

(cd "$build" && cpack -G DEB -B "$work/pkg" >"$work/cpack.out" 2>&1) || { cat "$work/cpack.out" >&2; fail "cpack failed"; }
deb=$(ls "$work"/pkg/wavestrike_*.deb)
dpkg-deb -x "$deb" "$work/root"
runs "$work/root/usr/bin/wavestrike" "$work/root/usr/share/wavestrike"
info=$(dpkg -I "$deb")
depends=$(sed -n 's/^ Depends: //p' <<<"$info")
for lib in libsdl2 libbullet libcurl libfreetype libfontconfig libc6; do
  grep -q "$lib" <<<"$depends" || fail "the package does not depend on $lib: $depends"
done
# Built into the program, so no package of theirs is needed.
for lib in libsqlite3 libspdlog libfmt libturbojpeg; do
  if grep -q "$lib" <<<"$depends"; then fail "the package depends on $lib, which the program has built in: $depends"; fi
done
grep -q '^ Section: games' <<<"$info" || fail "no games section"
contents=$(dpkg-deb -c "$deb")
grep -q './usr/share/applications/com.tarvello.wavestrike.desktop' <<<"$contents" || fail "no desktop entry in the package"
echo "install_check: installed, moved, lone and packaged runs as expected ($(basename "$deb"))"
