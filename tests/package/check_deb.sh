#!/usr/bin/env bash
# Builds the .deb from a configured build tree, unpacks it into a fresh folder, validates its
# desktop entry and metainfo, and plays a short headless script with the unpacked program.
#   check_deb.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/tallowbrine-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "check_deb: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/out/tallowbrine_*.deb)

# Every library it depends on is one that install-deps' run set brings.
depends=$(dpkg-deb -f "$deb" Depends)
[ -n "$depends" ] || fail "no Depends: dpkg-shlibdeps found nothing"
run_set=" $("$source/scripts/install-deps.sh" --list run | tr '\n' ' ') libc6 libgcc-s1 libstdc++6 "
for dep in $(echo "$depends" | tr ',' '\n' | sed 's/(.*)//; s/|.*//' | tr -d ' '); do
  case "$run_set" in *" $dep "*) ;; *) fail "depends on $dep, which the run set of install-deps.sh lacks";; esac
done
echo "$depends" | grep -q libsdl2-2.0-0 || fail "Depends lacks SDL2: $depends"

root="$work/root"
dpkg -x "$deb" "$root"
id=games.corvalune.tallowbrine
desktop-file-validate "$root/usr/share/applications/$id.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" >"$work/appstream.log" 2>&1 \
  || { cat "$work/appstream.log"; fail "metainfo does not validate"; }
icon=$(sed -n 's/^Icon=//p' "$root/usr/share/applications/$id.desktop")
for size in 16 32 48 64 128 256 512; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png"
  [ -f "$png" ] || fail "no ${size}x${size} icon"
  got=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')
  [ "$got" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $got"
done

# The unpacked program finds its own assets: no environment, no ./assets where it starts.
mkdir "$work/cwd"
cat >"$work/play.txt" <<SCRIPT
set tutorial_completed true
wait 1
press infinite
wait 1
capture $work/game.png
SCRIPT
(cd "$work/cwd" && env -u TALLOWBRINE_ASSETS SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  "$root/usr/bin/tallowbrine" --headless --data-dir "$work/data" --script "$work/play.txt") \
  || fail "the unpacked program failed its script"
[ -s "$work/game.png" ] || fail "the unpacked program wrote no picture"
echo "check_deb: $(basename "$deb") builds, validates and plays"
