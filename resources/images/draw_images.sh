#!/usr/bin/env bash
# Draws the five PNG images of the editor with ImageMagick 6 (convert) and the DejaVu fonts.
# The PNGs are committed; run this again only to change the artwork:
#   bash resources/images/draw_images.sh
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Palette: deep violet product colours.
violet='#7B4DFF'
magenta='#C46BFF'
pink='#FF6FD8'
cyan='#6FE4FF'
lavender='#F1EAFF'
ink='#26123F'
deepViolet='#4B1FB8'

# Gradient-filled text: size, font, pointsize, offset, text, top colour, bottom colour, output.
gradientText()
{
    local size="$1" font="$2" points="$3" offset="$4" text="$5" top="$6" bottom="$7" out="$8" kerning="${9:-0}"
    convert -size "$size" xc:none -font "$font" -pointsize "$points" -kerning "$kerning" \
        -fill white -annotate "$offset" "$text" "$work/mask.png"
    convert -size "$size" gradient:"$top"-"$bottom" "$work/mask.png" \
        -compose CopyOpacity -composite "$out"
}

# The product emblem: a sphere with one tilted orbit ring and three satellites, centred at
# (cx, cy) with sphere radius r, on a transparent canvas of the given size.
orbitEmblem()
{
    local size="$1" cx="$2" cy="$3" r="$4" light="$5" dark="$6" ring="$7" out="$8"
    local d=$((2 * r + 2)) rx=$((r * 17 / 10)) ry=$((r * 11 / 20)) stroke=$((r / 9 > 2 ? r / 9 : 2))
    local ringMvg="translate $cx,$cy rotate -18"

    # sphere: radial gradient with its highlight up and to the left, cut to a disc
    convert -size "${d}x${d}" -define gradient:center=$((d * 35 / 100)),$((d * 30 / 100)) \
        -define gradient:radii=$((d * 80 / 100)),$((d * 80 / 100)) radial-gradient:"$light"-"$dark" \
        \( -size "${d}x${d}" xc:none -fill white -draw "circle $((r + 1)),$((r + 1)) $((r + 1)),1" \) \
        -compose CopyOpacity -composite "$work/sphere.png"

    convert -size "$size" xc:none \
        -fill none -stroke "$ring" -strokewidth "$stroke" \
        -draw "push graphic-context $ringMvg ellipse 0,0 $rx,$ry 180,360 pop graphic-context" \
        "$work/sphere.png" -geometry +$((cx - r - 1))+$((cy - r - 1)) -compose Over -composite \
        -fill none -stroke "$ring" -strokewidth "$stroke" \
        -draw "push graphic-context $ringMvg ellipse 0,0 $rx,$ry 0,180 pop graphic-context" \
        -stroke none -fill "$ring" \
        -draw "push graphic-context $ringMvg circle $((rx * 7 / 10)),$((ry * 71 / 100)) $((rx * 7 / 10 + stroke * 2)),$((ry * 71 / 100)) pop graphic-context" \
        -fill "$pink" \
        -draw "push graphic-context $ringMvg circle -$rx,0 -$((rx - stroke * 3 / 2)),0 pop graphic-context" \
        -fill "$cyan" \
        -draw "circle $((cx + r * 3 / 4)),$((cy - r * 6 / 5)) $((cx + r * 3 / 4 + stroke)),$((cy - r * 6 / 5))" \
        "$out"
}

# Product logo, 1024 x 490: emblem on the left, wordmark on the right. No tagline: at the size
# the top bar draws the logo it would be too small to read.
productLogo()
{
    local textTop="$1" textBottom="$2" light="$3" dark="$4" ring="$5" out="$6"
    orbitEmblem 1024x490 225 250 108 "$light" "$dark" "$ring" "$work/emblem.png"
    gradientText 1024x490 DejaVu-Sans-Bold 112 +440+280 'Veltrane' "$textTop" "$textBottom" "$work/word.png" -2
    convert "$work/emblem.png" "$work/word.png" -compose Over -composite \
        -define png:compression-level=9 "$out"
}

# The maker's emblem: an "N" drawn as a single line inside a rounded hexagon.
makerEmblem()
{
    local size="$1" cx="$2" cy="$3" r="$4" line="$5" accent="$6" out="$7"
    local w=$((r / 7)) hx=$((r * 866 / 1000)) hy=$((r / 2))
    local nx=$((r * 42 / 100)) ny=$((r * 52 / 100))
    convert -size "$size" xc:none -fill none -stroke "$line" -strokewidth "$w"  \
        -draw "stroke-linejoin round polygon $cx,$((cy - r)) $((cx + hx)),$((cy - hy)) $((cx + hx)),$((cy + hy)) $cx,$((cy + r)) $((cx - hx)),$((cy + hy)) $((cx - hx)),$((cy - hy))" \
        -stroke "$accent" -strokewidth $((w * 12 / 10)) \
        -draw "stroke-linejoin round stroke-linecap round polyline $((cx - nx)),$((cy + ny)) $((cx - nx)),$((cy - ny)) $((cx + nx)),$((cy + ny)) $((cx + nx)),$((cy - ny))" \
        "$out"
}

# The maker's logo beside the footer's credit, which names the maker, 900 x 900: the emblem
# alone (a wordmark would be a few pixels tall at the footer's size). Light artwork for the dark
# theme, dark artwork for the light one.
makerLogo()
{
    local line="$1" accent="$2" out="$3"
    makerEmblem 900x900 450 450 400 "$line" "$accent" "$work/maker.png"
    convert "$work/maker.png" -define png:compression-level=9 "$out"
}

# Randomizer icon, 255 x 251: a tilted die with five pips and two sparkles.
randomIcon()
{
    local out="$1"
    convert -size 170x170 gradient:"$magenta"-"$violet" \
        \( -size 170x170 xc:none -fill white -draw "roundrectangle 0,0 169,169 34,34" \) \
        -compose CopyOpacity -composite \
        -fill "$lavender" -draw "circle 46,46 46,29" -draw "circle 124,46 124,29" -draw "circle 85,85 85,68" \
        -draw "circle 46,124 46,107" -draw "circle 124,124 124,107" \
        -background none -rotate -14 "$work/die.png"
    convert -size 255x251 xc:none "$work/die.png" -gravity Center -geometry -8+10 -compose Over -composite \
        -gravity NorthWest -fill "$pink" \
        -draw "polygon 212,8 220,32 244,40 220,48 212,72 204,48 180,40 204,32" \
        -fill "$cyan" -draw "polygon 34,178 39,194 55,199 39,204 34,220 29,204 13,199 29,194" \
        -define png:compression-level=9 "$out"
}

productLogo "$lavender" '#B89CFF' '#E6D6FF' "$violet" "$magenta" "$here/logo_light.png"
productLogo "$ink" "$deepViolet" '#B48CFF' "$deepViolet" "$violet" "$here/logo_dark.png"
makerLogo "$lavender" "$magenta" "$here/norvell_logo.png"
makerLogo "$ink" "$deepViolet" "$here/norvell_logo_dark.png"
randomIcon "$here/ruze_icon.png"

for f in "$here"/*.png; do
    identify -format '%f %wx%h %b\n' "$f"
done
