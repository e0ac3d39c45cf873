#!/usr/bin/env bash
# Installs the Debian packages that are missing, in groups:
#   scripts/install-deps.sh          what building and running the game needs (make run)
#   scripts/install-deps.sh test     that, and what the tests add (make test): clang and its
#                                    sanitizer runtimes, the test and benchmark libraries, Xvfb
#                                    and Mesa for the window's tests, gnuplot for the plots, the
#                                    package and metadata validators, and the web group
#   scripts/install-deps.sh web      what the web page needs (make web, make serve-web): Emscripten,
#                                    dpkg-dev for the libraries' Debian sources, chromium for its test
#   scripts/install-deps.sh --list GROUP   prints the group's packages, one a line, installs nothing
# A new group is a new array and a case below.
set -euo pipefail
list=no
if [ "${1:-}" = "--list" ]; then list=yes; shift; fi
RUN=(cmake ninja-build g++ pkg-config make git python3
     libsqlite3-dev nlohmann-json3-dev libbullet-dev libcurl4-openssl-dev libstb-dev
     libpng-dev libturbojpeg0-dev
     libsdl2-dev libsdl2-mixer-dev libtinygltf-dev libepoxy-dev libglm-dev libfreetype-dev libimgui-dev
     libfontconfig-dev libcli11-dev libspdlog-dev)
TEST=(clang libclang-rt-14-dev clang-format libgtest-dev libgmock-dev libbenchmark-dev gnuplot-nox
      fonts-dejavu-core xvfb xauth libgl1-mesa-dri
      dpkg-dev file desktop-file-utils appstream)
WEB=(emscripten dpkg-dev chromium)
case "${1:-run}" in
  run) PKGS=("${RUN[@]}") ;;
  test) PKGS=("${RUN[@]}" "${TEST[@]}" "${WEB[@]}") ;;
  web) PKGS=("${RUN[@]}" "${WEB[@]}") ;;
  *) echo "usage: install-deps.sh [run|test|web]" >&2; exit 2 ;;
esac
if [ $list = yes ]; then printf '%s\n' "${PKGS[@]}" | sort -u; exit 0; fi
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "error: packages missing (${missing[*]}) and not root, and sudo is not available." >&2
  echo "Install them with: apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if ! "${SUDO[@]}" apt-get install -y -q "${missing[@]}"; then
  "${SUDO[@]}" apt-get update -q || { echo "error: apt-get update failed" >&2; exit 1; }
  "${SUDO[@]}" apt-get install -y -q "${missing[@]}" || { echo "error: could not install: ${missing[*]}" >&2; exit 1; }
fi
