#!/usr/bin/env bash
# Installs the Debian packages of one set, by name, and skips apt when all are already present.
# Run as root on Debian 12.
#
#   scripts/install-deps.sh [run|scores|build|test|all]     (default: all)
#   scripts/install-deps.sh --list SET                prints the set's packages, installs nothing
#
#   run    what the built program needs to start: the shared libraries it links, a GL driver, xdg-utils
#   scores what the built scores service needs to start: the shared libraries it links
#   build  run and scores, plus the compiler, CMake and the -dev libraries (what scripts/run.sh needs)
#   test   build, plus everything the test command and .ci/run use: GoogleTest, clang and its sanitizer runtime (fuzzers), the JDK (JVM tests), Xvfb, valgrind, and the
#          checkers of the packaged desktop entry and metainfo; for the page's build and browser tests
#          emscripten, tcl (the SQLite amalgamation), node with npm and the browsers with their drivers:
#          Chromium, Firefox ESR, and WebKitGTK's MiniBrowser with WebKitWebDriver; PostgreSQL 15 (the
#          scores service's tests start a real server) and curl
#   all    test, plus what the benchmarks (LÖVE for the side-by-side sprite figures) and the scripts in tools/ use
set -euo pipefail

RUN=(
  libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0
  libsqlite3-0 libpugixml1v5 libcurl4
  libgles2 libgl1-mesa-dri
  xdg-utils
)
SCORES=(
  libpq5 libicu72 libssl3 libfreetype6 libsqlite3-0
)
BUILD=(
  cmake ninja-build pkg-config g++ git
  libsqlite3-dev rapidjson-dev libpugixml-dev libcli11-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libcurl4-openssl-dev
  dpkg-dev file
  libgles-dev
  libboost1.81-dev libpq-dev libicu-dev libssl-dev libfreetype-dev
)
TEST=(
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev
  openjdk-17-jdk-headless
  xvfb xauth
  valgrind
  desktop-file-utils appstream
  emscripten tcl chromium nodejs
  firefox-esr webkit2gtk-driver libwebkit2gtk-4.1-0
  postgresql-15 curl
)
TOOLS=(
  libbenchmark-dev
  python3 python3-numpy python3-pil fonttools zopfli
  love
)

list_only=false
if [ "${1:-}" = "--list" ]; then list_only=true; shift; fi
set_name="${1:-all}"
case "$set_name" in
  run)    PACKAGES=("${RUN[@]}") ;;
  scores) PACKAGES=("${SCORES[@]}") ;;
  build)  PACKAGES=("${RUN[@]}" "${SCORES[@]}" "${BUILD[@]}") ;;
  test)   PACKAGES=("${RUN[@]}" "${SCORES[@]}" "${BUILD[@]}" "${TEST[@]}") ;;
  all)    PACKAGES=("${RUN[@]}" "${SCORES[@]}" "${BUILD[@]}" "${TEST[@]}" "${TOOLS[@]}") ;;
  *)
    echo "install-deps: unknown set '$set_name' (run, scores, build, test or all)" >&2
    exit 2
    ;;
esac

# A node from elsewhere brings its own npm, which Debian's npm package would fight with.
if [ "$set_name" = test ] || [ "$set_name" = all ]; then
  if ! command -v npm >/dev/null 2>&1; then PACKAGES+=(npm); fi
fi

if $list_only; then
  printf '%s\n' "${PACKAGES[@]}"
  exit 0
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#PACKAGES[@]} packages of '$set_name' present"
  exit 0
fi

echo "install-deps: installing for '$set_name': ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# Waits for another apt run to finish instead of failing on its lock.
LOCK=(-o DPkg::Lock::Timeout=600)
$SUDO apt-get "${LOCK[@]}" update -q
$SUDO apt-get "${LOCK[@]}" install -y -q --no-install-recommends "${missing[@]}"
