#!/usr/bin/env bash
# Builds the .debs from a configured build tree, unpacks the game's into a fresh folder, validates its
# desktop entry and metainfo, and plays a short headless script with the unpacked program; then
# starts the unpacked scores service and asks it whether it is up.
#   check_deb.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/tallowbrine-deb.XXXXXX")
scores_pid=""
trap '[ -z "$scores_pid" ] || kill -9 "$scores_pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "check_deb: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/out/tallowbrine_*.deb)

# Every library a package depends on is one that its set of install-deps brings.
check_depends() {  # DEB SET
  local depends set_list dep
  depends=$(dpkg-deb -f "$1" Depends)
  [ -n "$depends" ] || fail "$(basename "$1"): no Depends: dpkg-shlibdeps found nothing"
  set_list=" $("$source/scripts/install-deps.sh" --list "$2" | tr '\n' ' ') libc6 libgcc-s1 libstdc++6 "
  for dep in $(echo "$depends" | tr ',' '\n' | sed 's/(.*)//; s/|.*//' | tr -d ' '); do
    case "$set_list" in *" $dep "*) ;; *) fail "$(basename "$1") depends on $dep, which the $2 set of install-deps.sh lacks";; esac
  done
}
check_depends "$deb" run
depends=$(dpkg-deb -f "$deb" Depends)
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

# The scores service: its unit runs it unprivileged with a state folder of its own, and the
# unpacked program finds its fonts beside itself and answers.
sdeb=$(ls "$work"/out/tallowbrine-scores_*.deb)
check_depends "$sdeb" scores
sroot="$work/scores-root"
dpkg -x "$sdeb" "$sroot"
unit="$sroot/usr/lib/systemd/system/tallowbrine-scores.service"
[ -f "$unit" ] || fail "no systemd unit in $(basename "$sdeb")"
grep -q '^DynamicUser=yes$' "$unit" || fail "the unit does not run as an unprivileged user"
grep -q '^StateDirectory=tallowbrine-scores$' "$unit" || fail "the unit has no state folder"
[ -f "$sroot/usr/share/doc/tallowbrine-scores/SCORES-API.md" ] || fail "no API document"
"$sroot/usr/bin/tallowbrine-scores" --db "$work/scores.sqlite" --listen 127.0.0.1:0 \
  >"$work/scores.out" 2>"$work/scores.log" &
scores_pid=$!
for _ in $(seq 100); do grep -q '^listening on ' "$work/scores.out" && break; sleep 0.1; done
address=$(sed -n 's/^listening on //p' "$work/scores.out")
[ -n "$address" ] || { cat "$work/scores.log"; fail "the unpacked scores service did not start"; }
curl -fsS --max-time 10 "http://$address/healthz" | grep -q '"status":"ok"' || fail "the scores service does not answer"
kill -TERM "$scores_pid"
wait "$scores_pid" || fail "the scores service did not stop cleanly"
scores_pid=""

echo "check_deb: $(basename "$deb") builds, validates and plays; $(basename "$sdeb") installs and answers"
