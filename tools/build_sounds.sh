#!/usr/bin/env bash
# Synthesises the game's sound effects with sox and encodes them with lame.
#
#   tools/build_sounds.sh OUT_DIR
#
# Every effect is built from sine tones and filtered noise, faded in and out so
# nothing clicks, and normalised to -4 dBFS so the mp3 stays below -3 dBFS.
# sox runs with -R (fixed random seed) so noise, and with it the mp3s, come out
# the same on every run.
set -euo pipefail

die() { echo "build_sounds: $*" >&2; exit 1; }
[[ $# -eq 1 ]] || die "usage: tools/build_sounds.sh OUT_DIR"
command -v sox >/dev/null 2>&1 || die "'sox' is not installed (apt-get install sox libsox-fmt-mp3)"
command -v lame >/dev/null 2>&1 || die "'lame' is not installed (apt-get install lame)"

OUT=$1
mkdir -p "$OUT"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tallowbrine-sounds.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

RATE=44100
# Mono 16-bit at the game's mixer rate; no dither, which would add noise that
# differs between runs.
SOX=(sox -R -D -V1)
FMT=(-r "$RATE" -c 1 -b 16)

tone() { # tone FILE SECONDS SOX-SYNTH-ARGS... [-- EFFECTS...]
    local file=$1 len=$2; shift 2
    local synth=() fx=()
    while [[ $# -gt 0 && $1 != -- ]]; do synth+=("$1"); shift; done
    [[ $# -gt 0 ]] && shift
    fx=("$@")
    "${SOX[@]}" -n "${FMT[@]}" "$WORK/$file" synth "$len" "${synth[@]}" "${fx[@]}"
}
mix() { # mix OUT IN...
    local out=$1; shift
    local ins=()
    for f in "$@"; do ins+=("$WORK/$f"); done
    "${SOX[@]}" -m "${ins[@]}" "${FMT[@]}" "$WORK/$out"
}
cat_() { # cat_ OUT IN...
    local out=$1; shift
    local ins=()
    for f in "$@"; do ins+=("$WORK/$f"); done
    "${SOX[@]}" "${ins[@]}" "${FMT[@]}" "$WORK/$out"
}
finish() { # finish NAME WAV: normalise, encode, check the mp3 decodes
    local name=$1 wav=$2
    "${SOX[@]}" "$WORK/$wav" "${FMT[@]}" "$WORK/$name.final.wav" gain -n -4
    lame --quiet --noreplaygain -m m -b 96 -q 2 --resample 44.1 "$WORK/$name.final.wav" "$OUT/$name.mp3" \
        || die "lame failed on $name"
    sox "$OUT/$name.mp3" -n stat 2>/dev/null || die "$OUT/$name.mp3 does not decode"
}

# click: a short soft click, a falling blip with a touch of noise (~40 ms)
tone click_t.wav 0.04 sine 1500:700 -- fade q 0.002 0.04 0.034
tone click_n.wav 0.04 pinknoise -- highpass 2000 lowpass 5000 fade q 0.001 0.01 0.008 vol 0.15
mix click.wav click_t.wav click_n.wav
finish click click.wav

# popup: a soft rising pop (~120 ms)
tone popup.wav 0.12 sine 280:900 -- lowpass 3000 fade q 0.006 0.12 0.07
finish popup popup.wav

# board_load: a gentle rising two-note, G5 then C6 (~300 ms)
tone bl_1.wav 0.14 sine 784 sine 1568 -- remix 1v0.8,2v0.2 fade q 0.006 0.14 0.08
tone bl_2.wav 0.16 sine 1047 sine 2093 -- remix 1v0.8,2v0.2 fade q 0.006 0.16 0.12
cat_ board_load.wav bl_1.wav bl_2.wav
finish board_load board_load.wav

# levelup: a chime arpeggio C5 E5 G5 C6, each note ringing over the next (~700 ms)
i=0
for f in 523.25 659.25 783.99 1046.5; do
    len=$(awk -v i=$i 'BEGIN{print 0.7 - i*0.12}')
    tone "lu_$i.wav" "$len" sine "$f" sine "$(awk -v f=$f 'BEGIN{print f*2}')" sine "$(awk -v f=$f 'BEGIN{print f*3}')" \
        -- remix 1v0.7,2v0.22,3v0.08 fade q 0.004 "$len" "$(awk -v l=$len 'BEGIN{print l-0.02}')" \
           pad "$(awk -v i=$i 'BEGIN{print i*0.12}')"
    i=$((i + 1))
done
mix levelup_m.wav lu_0.wav lu_1.wav lu_2.wav lu_3.wav
"${SOX[@]}" "$WORK/levelup_m.wav" "${FMT[@]}" "$WORK/levelup.wav" trim 0 0.7 fade q 0 0.7 0.3
finish levelup levelup.wav

# gameover: a low tone sliding down, with a slow wobble (~900 ms)
tone gameover.wav 0.9 triangle 330:150 -- lowpass 1200 tremolo 5 30 fade q 0.02 0.9 0.45
finish gameover gameover.wav

# stick_place: a soft wooden tap, a damped low knock plus a short click (~80 ms)
tone sp_t.wav 0.08 sine 420:300 sine 1150:900 -- remix 1v0.8,2v0.3 fade q 0.002 0.08 0.07
tone sp_n.wav 0.08 brownnoise -- bandpass 1800 1.2q fade q 0.001 0.02 0.018 vol 0.6
mix stick_place.wav sp_t.wav sp_n.wav
finish stick_place stick_place.wav

# take_off: a whoosh, noise through a band that sweeps upward (~350 ms).
# sox has no moving filter, so overlapping slices each get a higher band.
parts=()
for k in 0 1 2 3 4 5; do
    centre=$(awk -v k=$k 'BEGIN{printf "%d", 450 * 1.5^k}')
    start=$(awk -v k=$k 'BEGIN{print k * 0.045}')
    tone "to_$k.wav" 0.12 pinknoise -- bandpass "$centre" 0.9q fade h 0.06 0.12 0.06 pad "$start"
    parts+=("to_$k.wav")
done
mix to_m.wav "${parts[@]}"
"${SOX[@]}" "$WORK/to_m.wav" "${FMT[@]}" "$WORK/take_off.wav" trim 0 0.35 fade h 0.08 0.35 0.16
finish take_off take_off.wav

# stick_move: a light swish with a tick on top (~90 ms)
tone sm_n.wav 0.09 whitenoise -- highpass 2500 lowpass 8000 fade h 0.03 0.09 0.055 vol 0.7
tone sm_t.wav 0.09 sine 2600 -- fade q 0.001 0.02 0.017 vol 0.35
mix stick_move.wav sm_n.wav sm_t.wav
finish stick_move stick_move.wav

# explode: a soft low burst, rumbling noise over a falling thump (~500 ms)
tone ex_n.wav 0.5 brownnoise -- lowpass 900 fade q 0.004 0.5 0.46
tone ex_t.wav 0.5 sine 110:40 -- fade q 0.003 0.5 0.42 vol 0.8
mix explode.wav ex_n.wav ex_t.wav
finish explode explode.wav

# hit: a bright tick (~80 ms)
tone hit.wav 0.08 sine 2400 sine 3620 -- remix 1v0.7,2v0.3 fade q 0.001 0.08 0.074
finish hit hit.wav

echo "sounds: $(cd "$OUT" && ls ./*.mp3 | sed 's|^\./||' | tr '\n' ' ')"
