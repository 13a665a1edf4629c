#!/usr/bin/env bash
# Builds the libraries of the WebAssembly build from Debian's own source packages (emscripten's
# ports download from the internet, which we cannot count on) into a cache folder outside the
# checkout. The folder's name carries the source versions, so a new Debian version builds afresh
# and an unchanged one is reused at once. Prints the prefix on its last line.
#
#   scripts/build-web-deps.sh            build or reuse; the prefix goes to stdout
#   TALLOWBRINE_WEB_CACHE=DIR ...        cache root (default ~/.cache/tallowbrine-web)
set -euo pipefail

CACHE_ROOT="${TALLOWBRINE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tallowbrine-web}"
SOURCES=(libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer freetype harfbuzz sqlite3 pugixml)
export NODE_PATH=/usr/share/nodejs  # emcc's JS optimiser needs Debian's acorn

log() { echo "[web-deps] $*" >&2; }
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

for tool in emcmake emcc tclsh dpkg-source; do
  if ! command -v "$tool" >/dev/null; then
    log "missing $tool: run scripts/install-deps.sh first"; exit 2
  fi
done

enable_source_packages() {
  local list=/etc/apt/sources.list.d/debian.sources
  if [ -f "$list" ] && ! grep -q '^Types:.*deb-src' "$list"; then
    log "enabling source packages in $list"
    $SUDO sed -i 's/^Types: deb$/Types: deb deb-src/' "$list"
    $SUDO apt-get update -q >&2
  elif [ -f /etc/apt/sources.list ] && ! grep -q '^deb-src' /etc/apt/sources.list \
       && [ ! -f "$list" ]; then
    log "enabling source packages in /etc/apt/sources.list"
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | $SUDO tee -a /etc/apt/sources.list >/dev/null
    $SUDO apt-get update -q >&2
  fi
}

source_version() {
  apt-cache showsrc --only-source "$1" 2>/dev/null | awk '/^Version:/ {print $2; exit}'
}

enable_source_packages
tag=""
for s in "${SOURCES[@]}"; do
  v="$(source_version "$s")"
  if [ -z "$v" ]; then
    $SUDO apt-get update -q >&2
    v="$(source_version "$s")"
  fi
  [ -n "$v" ] || { log "no source package $s"; exit 1; }
  tag+="${s}-${v}_"
done
tag+="emcc-$(emcc -dumpversion)"
tag="$(echo "$tag" | tr ':~+' '...')"
PREFIX="$CACHE_ROOT/deps_${tag}"

if [ -f "$PREFIX/.complete" ]; then
  log "reusing $PREFIX"
  echo "$PREFIX"
  exit 0
fi

start=$(date +%s)
# A work folder of this tag's own: a build of other versions may be running in the same root.
WORK="$CACHE_ROOT/work_${tag}"
rm -rf "$WORK" "$PREFIX"
mkdir -p "$WORK" "$PREFIX"
cd "$WORK"
log "fetching sources: ${SOURCES[*]}"
apt-get source -q "${SOURCES[@]}" >/dev/null 2>&1 || {
  log "apt-get source failed"; apt-get source -q "${SOURCES[@]}" >&2; exit 1; }

srcdir() { find "$WORK" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -1; }

cmake_lib() {  # name srcdir extra-args...
  local name=$1 src=$2; shift 2
  log "building $name"
  emcmake cmake -S "$src" -B "$WORK/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
    -DCMAKE_PREFIX_PATH="$PREFIX" "$@" >"$WORK/$name.log" 2>&1 \
    && cmake --build "$WORK/build-$name" >>"$WORK/$name.log" 2>&1 \
    && cmake --install "$WORK/build-$name" >>"$WORK/$name.log" 2>&1 \
    || { tail -40 "$WORK/$name.log" >&2; log "$name failed (log: $WORK/$name.log)"; exit 1; }
}

cmake_lib sdl2 "$(srcdir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
cmake_lib freetype "$(srcdir freetype)" -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON \
  -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
# Debian's SDL_ttf lays text out with HarfBuzz. Our fonts keep their kerning only in GPOS, which
# FreeType alone does not read, so without HarfBuzz a label measures a unit or so differently from
# the desktop's. FreeType itself is built without HarfBuzz, as Debian's is. The page has one thread,
# so HarfBuzz needs no locks.
cmake_lib harfbuzz "$(srcdir harfbuzz)" -DBUILD_SHARED_LIBS=OFF -DHB_HAVE_FREETYPE=ON \
  -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Threads=ON \
  -DCMAKE_CXX_FLAGS=-DHB_NO_MT
cmake_lib sdl2_ttf "$(srcdir libsdl2-ttf)" -DBUILD_SHARED_LIBS=OFF -DSDL2TTF_VENDORED=OFF \
  -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF
cmake_lib sdl2_image "$(srcdir libsdl2-image)" -DBUILD_SHARED_LIBS=OFF -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
  -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
  -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF \
  -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
cmake_lib sdl2_mixer "$(srcdir libsdl2-mixer)" -DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_VENDORED=OFF \
  -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON
cmake_lib pugixml "$(srcdir pugixml)" -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF

log "building sqlite amalgamation"
sq="$(srcdir sqlite3)"
(
  cd "$sq"
  mkdir -p "$WORK/build-sqlite" && cd "$WORK/build-sqlite"
  # The amalgamation comes from the full tree through its own makefile target.
  "$sq/configure" --disable-tcl >"$WORK/sqlite.log" 2>&1
  make sqlite3.c >>"$WORK/sqlite.log" 2>&1
  emcc -O2 -c sqlite3.c -o sqlite3.o -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 \
    -DSQLITE_DEFAULT_MEMSTATUS=0 >>"$WORK/sqlite.log" 2>&1
  emar rcs "$PREFIX/lib/libsqlite3.a" sqlite3.o
  cp sqlite3.h sqlite3ext.h "$PREFIX/include/"
) || { tail -40 "$WORK/sqlite.log" >&2; log "sqlite failed"; exit 1; }

rm -rf "$WORK"
touch "$PREFIX/.complete"
log "built $PREFIX in $(( $(date +%s) - start )) s"
echo "$PREFIX"
