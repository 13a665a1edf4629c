#!/usr/bin/env bash
# Rebuilds everything under assets/ from the sources in art/.
#
#   tools/build_assets.sh            # fonts, atlas, sounds, particles, icons
#   tools/build_assets.sh atlas      # only some steps: fonts atlas sounds particles icons
#
# The game build never runs this; the results are committed. Running it twice
# gives the same files, so a rebuild only shows up in git where art changed.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"

die() { echo "build_assets: $*" >&2; exit 1; }
need() { command -v "$1" >/dev/null 2>&1 || die "'$1' is not installed ($2)"; }

steps=("$@")
[[ ${#steps[@]} -eq 0 ]] && steps=(fonts atlas sounds particles icons)
for s in "${steps[@]}"; do
    case $s in fonts|atlas|sounds|particles|icons) ;; *) die "unknown step '$s' (fonts, atlas, sounds, particles, icons)";; esac
done
wants() { local s; for s in "${steps[@]}"; do [[ $s == "$1" ]] && return 0; done; return 1; }

if wants fonts; then need pyftsubset "apt-get install fonttools"; fi
if wants fonts || wants atlas; then
    need node "apt-get install nodejs npm"
    need npm "apt-get install npm"
fi
if wants atlas || wants particles || wants icons; then
    need rsvg-convert "apt-get install librsvg2-bin"
    need zopflipng "apt-get install zopfli"
fi
if wants atlas; then
    need cmake "apt-get install cmake"
    need pkg-config "apt-get install pkg-config"
    pkg-config --exists sdl2 SDL2_image || die "SDL2 / SDL2_image headers missing (apt-get install libsdl2-dev libsdl2-image-dev)"
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/tallowbrine-assets.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

# Reads width and height straight from a PNG's IHDR chunk.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{printf "%d %d\n", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}'; }

# --- npm: the fonts and the outliner for text in the art ----------------------
if wants fonts || wants atlas; then
    mkdir -p "$WORK/node"
    cp tools/node/package.json tools/node/package-lock.json tools/node/svg_text_to_paths.mjs "$WORK/node/"
    (cd "$WORK/node" && npm ci --no-audit --no-fund --loglevel=error >/dev/null) \
        || die "npm ci failed in $WORK/node (is the npm registry reachable?)"
fi

if wants fonts; then
    pkg="$WORK/node/node_modules/@expo-google-fonts/nunito-sans"
    for f in "$pkg/700Bold/NunitoSans_700Bold.ttf" "$pkg/400Regular/NunitoSans_400Regular.ttf" "$pkg/LICENSE_FONT"; do
        [[ -f $f ]] || die "the font package no longer has $f"
    done
    # Only the glyphs the game can show (tools/font_characters.py), with every layout feature (the
    # kerning is in GPOS), the hinting, the names and the outline of the missing-glyph box as they
    # were: both shells measure and draw every text as with the whole font, at a fifth of its size.
    mkdir -p assets/fonts
    chars=$(python3 tools/font_characters.py)
    for weight in 700Bold:Bold 400Regular:Regular; do
        pyftsubset "$pkg/${weight%%:*}/NunitoSans_${weight%%:*}.ttf" --text="$chars" \
            --layout-features='*' --name-IDs='*' --name-languages='*' --name-legacy \
            --notdef-outline --legacy-cmap --output-file="assets/fonts/NunitoSans-${weight#*:}.ttf" \
            || die "pyftsubset failed on NunitoSans_${weight%%:*}.ttf"
    done
    install -m 644 "$pkg/LICENSE_FONT" assets/fonts/OFL.txt
    echo "fonts: NunitoSans-Bold.ttf NunitoSans-Regular.ttf OFL.txt (subset to the game's characters)"
fi

# --- atlas --------------------------------------------------------------------
if wants atlas; then
    [[ -f assets/fonts/NunitoSans-Bold.ttf ]] || die "assets/fonts is empty; run the fonts step first"
    manifest=art/atlas/FRAMES.txt
    [[ -f $manifest ]] || die "$manifest is missing"
    mkdir -p "$WORK/svg" "$WORK/frames"

    # Every frame the game asks for must have art, at the size it was laid out for.
    declare -A expected=()
    while read -r name w h rest; do
        [[ -z ${name:-} || $name == \#* ]] && continue
        [[ -n ${h:-} && -z ${rest:-} ]] || die "$manifest: bad line '$name $w $h $rest'"
        expected[$name]="$w $h"
        [[ -f art/atlas/${name%.png}.svg ]] || die "art/atlas/${name%.png}.svg is missing (listed in $manifest)"
    done < "$manifest"

    for svg in art/atlas/*.svg; do
        base=$(basename "$svg" .svg)
        [[ -n ${expected[$base.png]:-} ]] || die "$svg is not listed in $manifest"
        node "$WORK/node/svg_text_to_paths.mjs" assets/fonts "$svg" "$WORK/svg/$base.svg" >/dev/null
        rsvg-convert --format=png -o "$WORK/frames/$base.png" "$WORK/svg/$base.svg" \
            || die "rsvg-convert failed on $svg"
        got=$(png_size "$WORK/frames/$base.png")
        [[ $got == "${expected[$base.png]}" ]] || die "$svg renders at $got, expected ${expected[$base.png]}"
    done

    cmake -S tools/atlas_packer -B "$WORK/packer" -DCMAKE_BUILD_TYPE=Release >/dev/null \
        || die "cannot configure tools/atlas_packer"
    cmake --build "$WORK/packer" --target atlas_packer -j >/dev/null || die "cannot build atlas_packer"
    mkdir -p assets/pListFiles
    "$WORK/packer/atlas_packer" assets/pListFiles/game-assets-1 "$WORK/frames"
    tools/recompress_pngs.sh assets/pListFiles/game-assets-1.png
fi

# --- sounds -------------------------------------------------------------------
if wants sounds; then
    tools/build_sounds.sh assets/soundFiles
fi

# --- particles ----------------------------------------------------------------
if wants particles; then
    mkdir -p assets/particleFiles
    rsvg-convert --format=png -o assets/particleFiles/stick.png art/particles/stick.svg \
        || die "rsvg-convert failed on art/particles/stick.svg"
    [[ $(png_size assets/particleFiles/stick.png) == "32 32" ]] || die "art/particles/stick.svg must render at 32x32"
    if command -v xmllint >/dev/null 2>&1; then
        xmllint --noout art/particles/particle_shatter.plist || die "art/particles/particle_shatter.plist is not well-formed XML"
    fi
    install -m 644 art/particles/particle_shatter.plist assets/particleFiles/particle_shatter.plist
    tools/recompress_pngs.sh assets/particleFiles/stick.png
    echo "particles: stick.png particle_shatter.plist"
fi

# --- icons --------------------------------------------------------------------
# The window's icon and the installed application icon, at the sizes desktops look for.
if wants icons; then
    mkdir -p assets/icons
    for size in 16 24 32 48 64 128 256 512; do
        rsvg-convert --format=png -w "$size" -h "$size" -o "assets/icons/tallowbrine-$size.png" art/icon/tallowbrine.svg \
            || die "rsvg-convert failed on art/icon/tallowbrine.svg"
    done
    install -m 644 art/icon/tallowbrine.svg assets/icons/tallowbrine.svg
    tools/recompress_pngs.sh assets/icons/tallowbrine-*.png
    echo "icons: tallowbrine-{16..512}.png tallowbrine.svg"
fi
