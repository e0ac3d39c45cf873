#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those missing.
set -euo pipefail
PKGS=(cmake ninja-build g++ clang libclang-rt-14-dev clang-format pkg-config make git
      libsqlite3-dev nlohmann-json3-dev libbullet-dev libcurl4-openssl-dev libstb-dev
      libpng-dev libturbojpeg0-dev libgtest-dev libgmock-dev libbenchmark-dev python3 gnuplot-nox
      libsdl2-dev libsdl2-mixer-dev libtinygltf-dev libepoxy-dev libglm-dev libfreetype-dev libimgui-dev
      fonts-dejavu-core
      xvfb xauth libgl1-mesa-dri)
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
