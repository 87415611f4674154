#!/usr/bin/env bash
# Draws the two full-screen cards of the built-in production from text:
# intro.png (the warning about flashing lights and loud sound) and
# outro.png (title and credits). Both are 1920x1080 8-bit RGB PNGs without
# alpha and without interlacing, which is what the program embeds.
#
# Usage: make-cards.sh OUTPUT_DIR   (needs ImageMagick and the DejaVu fonts)
set -euo pipefail

out="${1:?usage: make-cards.sh OUTPUT_DIR}"
mkdir -p "$out"

CONVERT=/usr/bin/convert
FONT_DIR=/usr/share/fonts/truetype/dejavu
BOLD="$FONT_DIR/DejaVuSans-Bold.ttf"
SANS="$FONT_DIR/DejaVuSans.ttf"
MONO="$FONT_DIR/DejaVuSansMono-Bold.ttf"
for f in "$BOLD" "$SANS" "$MONO"; do
  [ -f "$f" ] || { echo "make-cards: missing font $f (install fonts-dejavu-core)" >&2; exit 1; }
done

TITLE="HALCYON LATTICE"
# Plain 8-bit RGB, no alpha, no timestamps, so a rebuild gives the same bytes.
PNG_OPTS=(-strip -alpha off -depth 8 -interlace none -define png:exclude-chunks=date,time)

# Yellow and black hazard stripes, used as a band along both edges.
"$CONVERT" -size 1920x90 xc:'#111111' -fill '#f2c400' \
  -draw "$(for x in $(seq -120 120 2040); do printf 'polygon %d,0 %d,0 %d,90 %d,90 ' $x $((x + 60)) $((x - 30)) $((x - 90)); done)" \
  "$out/.stripes.png"

"$CONVERT" -size 1920x1080 xc:'#0b0b0e' \
  "$out/.stripes.png" -geometry +0+0 -composite \
  "$out/.stripes.png" -geometry +0+990 -composite \
  -fill none -stroke '#f2c400' -strokewidth 14 -draw "polygon 960,170 1090,400 830,400" \
  -stroke none -fill '#f2c400' -draw "roundrectangle 952,240 968,340 6,6" -draw "circle 960,370 960,381" \
  -font "$BOLD" -fill '#f2c400' -pointsize 120 -gravity north -annotate +0+440 "WARNING" \
  -font "$SANS" -fill '#f0f0f0' -pointsize 44 \
  -annotate +0+610 "This production contains FLASHING LIGHTS and rapidly changing images." \
  -annotate +0+675 "It may trigger seizures in people with photosensitive epilepsy." \
  -annotate +0+740 "It also plays LOUD SOUND: please lower your volume now." \
  -font "$MONO" -fill '#8a8a96' -pointsize 34 \
  -annotate +0+870 "the Tarvik team presents  ${TITLE}" \
  "${PNG_OPTS[@]}" "PNG24:$out/intro.png"

# The outro: a night-blue gradient crossed by a faint lattice, the title and
# the credits.
lattice=""
for x in $(seq 0 80 1920); do lattice+="line $x,0 $x,1080 "; done
for y in $(seq 20 80 1080); do lattice+="line 0,$y 1920,$y "; done
"$CONVERT" -size 1920x1080 gradient:'#060816-#1d0f33' \
  -stroke '#2a2450' -strokewidth 2 -draw "$lattice" -stroke none \
  -fill '#3fd0ff' -draw "rectangle 560,372 1360,378" \
  -font "$BOLD" -fill '#ffffff' -pointsize 130 -gravity north -annotate +0+200 "$TITLE" \
  -font "$SANS" -fill '#9fe8ff' -pointsize 40 -annotate +0+400 "a real-time production at 130 beats per minute" \
  -font "$BOLD" -fill '#ffd36b' -pointsize 46 -annotate +0+520 "code, shaders, music and cards" \
  -font "$SANS" -fill '#ffffff' -pointsize 58 -annotate +0+585 "the Tarvik team" \
  -font "$SANS" -fill '#c8c8e0' -pointsize 38 \
  -annotate +0+720 "played by the Tarvik Demo Engine" \
  -annotate +0+775 "every pixel and every note made by the tools in its repository" \
  -font "$BOLD" -fill '#3fd0ff' -pointsize 52 -annotate +0+900 "thank you for watching" \
  "${PNG_OPTS[@]}" "PNG24:$out/outro.png"

rm -f "$out/.stripes.png"
