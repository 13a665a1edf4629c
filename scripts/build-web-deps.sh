#!/usr/bin/env bash
# Builds the libraries of the WebAssembly build from Debian's own source packages (emscripten's
# ports download from the internet, which we cannot count on) into a cache folder outside the
# checkout. The folder's name carries the source versions, so a new Debian version builds afresh
# and an unchanged one is reused at once. The name also carries a hash of this script, so a change
# of the libraries' options builds a folder of its own beside the old one (which others may still be
# building from) instead of rebuilding it in place. Prints the prefix on its last line.
#
# Each library is built for size and with only what the page calls: FreeType reads TrueType only,
# HarfBuzz leaves out the tables and APIs our fonts and SDL_ttf do not use, SQLite leaves out the
# SQL the store never issues, SDL2 leaves out the subsystems the page does not open and the C
# library's iconv (its CJK tables alone are 113 KB of the page's data).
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
tag+="emcc-$(emcc -dumpversion)_opts-$(sha256sum "${BASH_SOURCE[0]}" | cut -c1-12)"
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
  emcmake cmake -S "$src" -B "$WORK/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
    -DCMAKE_PREFIX_PATH="$PREFIX" "$@" >"$WORK/$name.log" 2>&1 \
    && cmake --build "$WORK/build-$name" >>"$WORK/$name.log" 2>&1 \
    && cmake --install "$WORK/build-$name" >>"$WORK/$name.log" 2>&1 \
    || { tail -40 "$WORK/$name.log" >&2; log "$name failed (log: $WORK/$name.log)"; exit 1; }
}

# The page opens video and audio only; SDL's own iconv handles the UTF-8, UTF-16 and UCS-4 that
# SDL_ttf and the clipboard need.
cmake_lib sdl2 "$(srcdir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_SYSTEM_ICONV=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF \
  -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_DISKAUDIO=OFF

# FreeType: the TrueType driver with its bytecode hinter and the smooth renderer; no other font
# formats, no bitmaps, colour layers, variations or compressed streams. No autohinter either:
# FreeType uses it for a TrueType font only when the font has no hinting program at all, and ours
# keep theirs (tools/build_assets.sh subsets them with it).
ft="$(srcdir freetype)"
cat >"$ft/include/freetype/config/ftmodule.h" <<'EOF'
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
EOF
for option in FT_CONFIG_OPTION_USE_LZW FT_CONFIG_OPTION_USE_ZLIB FT_CONFIG_OPTION_SVG \
    FT_CONFIG_OPTION_POSTSCRIPT_NAMES FT_CONFIG_OPTION_ADOBE_GLYPH_LIST FT_CONFIG_OPTION_MAC_FONTS \
    FT_CONFIG_OPTION_GUESSING_EMBEDDED_RFORK FT_CONFIG_OPTION_INCREMENTAL \
    TT_CONFIG_OPTION_EMBEDDED_BITMAPS TT_CONFIG_OPTION_COLOR_LAYERS \
    TT_CONFIG_OPTION_POSTSCRIPT_NAMES TT_CONFIG_OPTION_GX_VAR_SUPPORT TT_CONFIG_OPTION_BDF; do
  grep -q "^#define $option\b" "$ft/include/freetype/config/ftoption.h" \
    || { log "freetype's ftoption.h has no $option"; exit 1; }
  sed -i "s|^#define $option\b|/* #define $option */|" "$ft/include/freetype/config/ftoption.h"
done
cmake_lib freetype "$ft" -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON \
  -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
# Debian's SDL_ttf lays text out with HarfBuzz. Our fonts keep their kerning only in GPOS, which
# FreeType alone does not read, so without HarfBuzz a label measures a unit or so differently from
# the desktop's. FreeType itself is built without HarfBuzz, as Debian's is. The page has one thread,
# so HarfBuzz needs no locks; its shaping stays whole (GSUB, GPOS, every script), only tables and
# APIs our TrueType fonts and SDL_ttf never reach are left out.
hb_flags="-DHB_NO_MT -DHB_MINI -DHB_NO_BUFFER_SERIALIZE -DHB_NO_BUFFER_VERIFY -DHB_NO_BUFFER_MESSAGE"
hb_flags+=" -DHB_NO_BITMAP -DHB_NO_CFF -DHB_NO_COLOR -DHB_NO_DRAW -DHB_NO_MATH -DHB_NO_META"
hb_flags+=" -DHB_NO_NAME -DHB_NO_OPEN -DHB_NO_MMAP -DHB_NO_STYLE -DHB_NO_VAR -DHB_NO_GETENV"
hb_flags+=" -DHB_NO_LAYOUT_COLLECT_GLYPHS -DHB_NO_LAYOUT_FEATURE_PARAMS -DHB_NO_OT_FONT_GLYPH_NAMES"
cmake_lib harfbuzz "$(srcdir harfbuzz)" -DBUILD_SHARED_LIBS=OFF -DHB_HAVE_FREETYPE=ON \
  -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Threads=ON \
  "-DCMAKE_CXX_FLAGS=$hb_flags"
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
  # The amalgamation comes from the full tree through its own makefile target, made with the same
  # options as it is compiled with: some of them change the parser the tree generates. The store
  # issues plain statements on one table (upserts, transactions, integrity_check, reading
  # sqlite_schema) in the rollback journal; everything else is left out (but ATTACH and VACUUM,
  # which this version's other parts still call into).
  opts="-DSQLITE_THREADSAFE=0 -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_DQS=0 -DSQLITE_MAX_EXPR_DEPTH=0"
  for feature in LOAD_EXTENSION DEPRECATED SHARED_CACHE PROGRESS_CALLBACK AUTHORIZATION COMPLETE \
      DECLTYPE TCL_VARIABLE GET_TABLE TRACE UTF16 JSON WINDOWFUNC EXPLAIN ANALYZE ALTERTABLE \
      REINDEX VIRTUALTABLE TRIGGER VIEW FOREIGN_KEY WAL DATETIME_FUNCS INCRBLOB \
      COMPILEOPTION_DIAGS INTROSPECTION_PRAGMAS AUTOINCREMENT CTE POPEN; do
    opts+=" -DSQLITE_OMIT_$feature"
  done
  "$sq/configure" --disable-tcl >"$WORK/sqlite.log" 2>&1
  make sqlite3.c OPTS="$opts" >>"$WORK/sqlite.log" 2>&1
  # shellcheck disable=SC2086
  emcc -Os -c sqlite3.c -o sqlite3.o $opts >>"$WORK/sqlite.log" 2>&1
  emar rcs "$PREFIX/lib/libsqlite3.a" sqlite3.o
  cp sqlite3.h sqlite3ext.h "$PREFIX/include/"
) || { tail -40 "$WORK/sqlite.log" >&2; log "sqlite failed"; exit 1; }

rm -rf "$WORK"
touch "$PREFIX/.complete"
log "built $PREFIX in $(( $(date +%s) - start )) s"
echo "$PREFIX"
