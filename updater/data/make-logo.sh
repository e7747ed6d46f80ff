#!/bin/sh
# Draws the updater's logo (zelkLogo.png, shown scaled into 131 x 38) with ImageMagick.
set -e
here="$(cd "$(dirname "$0")" && pwd)"
convert -size 262x76 xc:none \
    -fill '#202020' -draw "roundrectangle 2,6 70,70 10,10" \
    -fill '#d0d0d0' -draw "polygon 16,20 56,20 56,28 28,56 56,56 56,64 16,64 16,56 44,28 16,28" \
    -font "$here/DejaVuSans.ttf" -fill '#202020' -pointsize 44 -annotate +82+56 'ZELK' \
    -define png:exclude-chunks=date,time -strip "$here/zelkLogo.png"
