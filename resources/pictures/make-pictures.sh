#!/bin/sh
# Draws the main window's pictures with ImageMagick: four 16x16 green squares with white
# arrows (up, left, right, down), a 16x16 calendar page with one day framed in red, and
# the 48x48 emblem. Run from anywhere; writes next to this script.
set -eu
cd "$(dirname "$0")"

# No time stamps in the files, so the pictures only change when the drawing does.
png() { convert "$@" -define png:exclude-chunks=date,time -strip "PNG32:$out"; }

green='#2e9d3a'
edge='#1d6e27'

arrow() { # name, polygon of the white arrow
    out="$1.png"
    png -size 16x16 xc:none \
        -fill "$green" -stroke "$edge" -strokewidth 1 -draw "roundrectangle 0,0 15,15 2,2" \
        -fill white -stroke none -draw "polygon $2"
}
arrow up    "8,2 13,8 10,8 10,13 6,13 6,8 3,8"
arrow down  "8,13 13,7 10,7 10,2 6,2 6,7 3,7"
arrow left  "2,8 8,3 8,6 13,6 13,10 8,10 8,13"
arrow right "13,8 7,3 7,6 2,6 2,10 7,10 7,13"

# A page: red binding strip on top, grey day dots, one day framed in red.
out=today.png
png -size 16x16 xc:none \
    -fill white -stroke '#606060' -strokewidth 1 -draw "rectangle 1,2 14,14" \
    -fill '#d03030' -stroke none -draw "rectangle 1,2 14,5" \
    -fill '#404040' -draw "rectangle 4,0 5,3" -draw "rectangle 10,0 11,3" \
    -fill '#909090' \
    -draw "point 3,8" -draw "point 6,8" -draw "point 9,8" -draw "point 12,8" \
    -draw "point 3,11" -draw "point 9,11" -draw "point 12,11" \
    -fill none -stroke '#e00000' -draw "rectangle 5,10 7,12"

# The emblem: a red seal-like disc with a gold ring and the character 历 in gold.
# Needs a CJK font; fonts-noto-cjk provides one.
font=$(fc-match -f '%{file}' 'serif:lang=zh-cn:weight=bold')
out=emblem.png
png -size 48x48 xc:none \
    -fill '#c8201e' -stroke '#8c1412' -strokewidth 2 -draw "circle 24,24 24,2" \
    -fill none -stroke '#f2c230' -strokewidth 2 -draw "circle 24,24 24,6" \
    -fill '#f2c230' -stroke none -font "$font" -pointsize 26 -gravity center \
    -annotate +0+1 '历'
