#!/usr/bin/env bash
# Builds the libraries the web build links, for WebAssembly, from Debian's own source packages.
# Each package lands in a cache outside the checkout, keyed by the toolchain and the package's
# version, so a second `make web` only rebuilds the game. Prints the prefix on its last line.
#
#   scripts/web/build-deps.sh [JOBS]     (WS_WEB_CACHE overrides ~/.cache/wavestrike-web)
#   scripts/web/build-deps.sh --prefix   prints the prefix only
set -euo pipefail
JOBS=${1:-$(nproc)}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
command -v emcc >/dev/null || { echo "error: emcc not found; scripts/install-deps.sh --web installs it" >&2; exit 1; }

EMVER=$(emcc -dumpversion)
CACHE=${WS_WEB_CACHE:-$HOME/.cache/wavestrike-web}
# Everything is built with -pthread: a wasm module with shared memory cannot link objects without it.
CFLAGS_WEB="-O2 -pthread"
KEY="emscripten-$EMVER-pthread"
PREFIX=$CACHE/$KEY/prefix
SRC=$CACHE/src
if [ "$JOBS" = "--prefix" ]; then
  echo "$PREFIX"
  exit 0
fi
mkdir -p "$PREFIX"/{include,lib} "$SRC" "$CACHE/$KEY/stamps"
# One build of the cache at a time: two checkouts' `make web` at once would build into the same
# prefix and sources together. The second waits, then finds the stamps.
exec 9>"$CACHE/.lock"
flock 9

log() { echo "[web deps] $*" >&2; }

ensure_deb_src() {
  if apt-get source --print-uris libsdl2 >/dev/null 2>&1; then return; fi
  local file=/etc/apt/sources.list.d/wavestrike-deb-src.sources
  log "adding a deb-src entry ($file) for Debian's source packages"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  # The same archives, suites and key as the binary entries, for sources.
  awk 'BEGIN{RS="";FS="\n"} /Types: deb/ {for(i=1;i<=NF;i++){ if($i ~ /^Types:/) print "Types: deb-src"; else if($i !~ /^Components:/ && $i !~ /^#/) print $i }; print "Components: main"; print ""}' \
    /etc/apt/sources.list.d/debian.sources | "${sudo[@]}" tee "$file" >/dev/null
  "${sudo[@]}" apt-get update -q >/dev/null
}

# version NAME: the source version apt would fetch.
version() { apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2; exit}'; }

# fetch NAME: unpacks Debian's source of NAME (with its patches) and prints its folder.
fetch() {
  local name=$1 ver dir
  ver=$(version "$name")
  [ -n "$ver" ] || { echo "error: no source package $name" >&2; exit 1; }
  dir=$SRC/$name-$ver
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir" "$dir.tmp"; mkdir -p "$dir.tmp"
    log "fetching the source of $name $ver"
    (cd "$dir.tmp" && apt-get source -q "$name=$ver" >/dev/null 2>&1) || { echo "error: apt-get source $name failed" >&2; exit 1; }
    local top
    top=$(find "$dir.tmp" -mindepth 1 -maxdepth 1 -type d | head -1)
    mv "$top" "$dir"; rm -rf "$dir.tmp"
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

# done NAME VERSION / mark NAME VERSION: the stamp of a package built into the prefix.
built() { [ -f "$CACHE/$KEY/stamps/$1-$2" ]; }
mark() { rm -f "$CACHE/$KEY/stamps/$1-"*; touch "$CACHE/$KEY/stamps/$1-$2"; }

cmake_pkg() {  # NAME SRC_SUBDIR CMAKE_ARGS...
  local name=$1 sub=$2; shift 2
  local ver; ver=$(version "$name")
  if built "$name" "$ver"; then return; fi
  local dir; dir=$(fetch "$name")
  log "building $name $ver"
  rm -rf "$dir/build-web"
  CFLAGS="$CFLAGS_WEB" CXXFLAGS="$CFLAGS_WEB" emcmake cmake -S "$dir/$sub" -B "$dir/build-web" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" \
    -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DBUILD_SHARED_LIBS=OFF "$@" >"$dir/build-web.log" 2>&1 \
    || { tail -30 "$dir/build-web.log" >&2; echo "error: configuring $name failed" >&2; exit 1; }
  cmake --build "$dir/build-web" -j "$JOBS" >>"$dir/build-web.log" 2>&1 \
    && cmake --install "$dir/build-web" >>"$dir/build-web.log" 2>&1 \
    || { tail -30 "$dir/build-web.log" >&2; echo "error: building $name failed" >&2; exit 1; }
  mark "$name" "$ver"
}

ensure_deb_src

# zlib: Debian's tree drops the files its CMake list names for Windows; its sources are few.
ver=$(version zlib)
if ! built zlib "$ver"; then
  dir=$(fetch zlib)
  log "building zlib $ver"
  objs=()
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
    emcc $CFLAGS_WEB -DHAVE_UNISTD_H -I"$dir" -c "$dir/$f.c" -o "$dir/$f-web.o"; objs+=("$dir/$f-web.o")
  done
  emar rcs "$PREFIX/lib/libz.a" "${objs[@]}"
  cp "$dir/zlib.h" "$dir/zconf.h" "$PREFIX/include/"
  mark zlib "$ver"
fi
cmake_pkg libpng1.6 . -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_ROOT="$PREFIX" -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include"
# Its type-size probes run the wasm test programs and misread; wasm32 sizes are known.
cmake_pkg libjpeg-turbo . -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=ON \
  -DWITH_JAVA=OFF -DCMAKE_INSTALL_LIBDIR="$PREFIX/lib" -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4
# With our zlib: without one FreeType compiles in its own copy, whose names clash with it.
cmake_pkg freetype . -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include"
cmake_pkg bullet . -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF \
  -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=ON \
  -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_BULLET3=OFF -DCMAKE_INSTALL_LIBDIR=lib
cmake_pkg libsdl2 . -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=ON -DCMAKE_INSTALL_LIBDIR=lib
# The game plays WAV clips only: the mixer without its other decoders.
cmake_pkg libsdl2-mixer . -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF \
  -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_VORBIS=OFF \
  -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_CMD=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_INSTALL=ON -DCMAKE_INSTALL_LIBDIR=lib \
  -DSDL2_DIR="$PREFIX/lib/cmake/SDL2"

# SQLite: Debian ships the full tree; its own tools make the single-file amalgamation.
ver=$(version sqlite3)
if ! built sqlite3 "$ver"; then
  dir=$(fetch sqlite3)
  log "building sqlite3 $ver"
  (cd "$dir" && { [ -f sqlite3.c ] || { ./configure >/dev/null 2>&1 && make sqlite3.c >/dev/null 2>&1; }; }) \
    || { echo "error: making sqlite3.c failed" >&2; exit 1; }
  emcc $CFLAGS_WEB -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 \
    -c "$dir/sqlite3.c" -o "$dir/sqlite3-web.o"
  emar rcs "$PREFIX/lib/libsqlite3.a" "$dir/sqlite3-web.o"
  cp "$dir/sqlite3.h" "$PREFIX/include/"
  mark sqlite3 "$ver"
fi

# Dear ImGui: Debian builds it as a shared library, so its sources come from its source package.
ver=$(version imgui)
if ! built imgui "$ver"; then
  dir=$(fetch imgui)
  log "building imgui $ver"
  mkdir -p "$PREFIX/include/imgui"
  cp "$dir"/imgui*.h "$dir"/imstb*.h "$dir"/imconfig.h "$PREFIX/include/imgui/"
  objs=()
  mkdir -p "$PREFIX/include/imgui/backends"
  cp "$dir"/backends/imgui_impl_sdl.h "$dir"/backends/imgui_impl_opengl3.h "$dir"/backends/imgui_impl_opengl3_loader.h \
    "$PREFIX/include/imgui/backends/"
  for f in imgui imgui_draw imgui_tables imgui_widgets backends/imgui_impl_sdl backends/imgui_impl_opengl3; do
    o="$dir/$(basename "$f")-web.o"
    em++ $CFLAGS_WEB -I"$dir" -I"$PREFIX/include/SDL2" -c "$dir/$f.cpp" -o "$o"; objs+=("$o")
  done
  emar rcs "$PREFIX/lib/libimgui.a" "${objs[@]}"
  mark imgui "$ver"
fi

# Header-only libraries, from the Debian packages the desktop build uses (the same versions).
headers_ver=$(dpkg-query -W -f='${Version} ' nlohmann-json3-dev libglm-dev libstb-dev libcli11-dev libspdlog-dev \
  libfmt-dev libtinygltf-dev libcurl4-openssl-dev 2>/dev/null | tr ' :' '_-')
if ! built headers "$headers_ver"; then
  log "copying the header-only libraries"
  for d in nlohmann glm stb CLI spdlog fmt; do
    [ -d "/usr/include/$d" ] || { echo "error: /usr/include/$d missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
    rm -rf "${PREFIX:?}/include/$d"; cp -r "/usr/include/$d" "$PREFIX/include/$d"
  done
  cp /usr/include/tiny_gltf.h "$PREFIX/include/"
  # libcurl's headers only: the page has no libcurl, but code that would use it compiles.
  rm -rf "${PREFIX:?}/include/curl"; cp -r /usr/include/x86_64-linux-gnu/curl "$PREFIX/include/curl"
  # stb and tinygltf are headers with their code inside; Debian builds that code as libraries,
  # and so does this, from the same headers.
  work=$CACHE/$KEY/single-header
  mkdir -p "$work"
  printf '#define STB_IMAGE_IMPLEMENTATION\n#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image.h>\n#include <stb_image_write.h>\n' >"$work/stb.c"
  printf '#define TINYGLTF_IMPLEMENTATION\n#include <tiny_gltf.h>\n' >"$work/tinygltf.cpp"
  emcc $CFLAGS_WEB -I"$PREFIX/include/stb" -c "$work/stb.c" -o "$work/stb.o"
  em++ $CFLAGS_WEB -std=c++17 -I"$PREFIX/include" -I"$PREFIX/include/stb" -c "$work/tinygltf.cpp" -o "$work/tinygltf.o"
  rm -f "$PREFIX/lib/libstb.a" "$PREFIX/lib/libtinygltf.a"
  emar rcs "$PREFIX/lib/libstb.a" "$work/stb.o"
  emar rcs "$PREFIX/lib/libtinygltf.a" "$work/tinygltf.o"
  mark headers "$headers_ver"
fi

echo "$PREFIX"
