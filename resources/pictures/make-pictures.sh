#!/bin/sh
# Draws the main window's toolbar pictures with ImageMagick: four 16x16 green squares with
# white arrows (up, left, right, down) and a 16x16 calendar page with one day framed in
# red, each also at 32x32 as NAME@2x.png for screens at scale factor 2. The emblem beside
# the title is rendered at build time from the application icon. Run from anywhere;
# writes next to this script.
set -eu
cd "$(dirname "$0")"

# No time stamps in the files, so the pictures only change when the drawing does.
png() { convert "$@" -define png:exclude-chunks=date,time -strip "PNG32:$out"; }

green='#2e9d3a'
edge='#1d6e27'

# Coordinates are given on the 16x16 grid, pixel centres on whole numbers; at scale k a
# pixel centre c lands on k*c + (k-1)/2.
at() { # scale, then a drawing whose numbers are coordinates
    k=$1
    shift
    echo "$*" | awk -v k="$k" '{
        for (i = 1; i <= NF; i++) {
            n = split($i, p, ","); s = ""
            for (j = 1; j <= n; j++) {
                v = p[j]
                if (v ~ /^-?[0-9.]+$/) v = k * v + (k - 1) / 2
                s = s (j > 1 ? "," : "") v
            }
            printf "%s%s", (i > 1 ? " " : ""), s
        }
    }'
}
suffix() { [ "$1" = 1 ] && echo "" || echo "@${1}x"; }

for k in 1 2; do
    side=$((16 * k))
    arrow() { # name, polygon of the white arrow
        out="$1$(suffix $k).png"
        png -size ${side}x${side} xc:none \
            -fill "$green" -stroke "$edge" -strokewidth $k \
            -draw "roundrectangle $(at $k 0,0 15,15) $((2 * k)),$((2 * k))" \
            -fill white -stroke none -draw "polygon $(at $k "$2")"
    }
    arrow up    "8,2 13,8 10,8 10,13 6,13 6,8 3,8"
    arrow down  "8,13 13,7 10,7 10,2 6,2 6,7 3,7"
    arrow left  "2,8 8,3 8,6 13,6 13,10 8,10 8,13"
    arrow right "13,8 7,3 7,6 2,6 2,10 7,10 7,13"

    # A page: red binding strip on top, grey day dots, one day framed in red.
    out="today$(suffix $k).png"
    dots=""
    for d in 3,8 6,8 9,8 12,8 3,11 9,11 12,11; do
        x=${d%,*} y=${d#*,}
        dots="$dots -draw \"rectangle $(at $k $x,$y) $(echo "$x $y" | awk -v k=$k '{print k*$1+k-1 "," k*$2+k-1}')\""
    done
    eval png -size ${side}x${side} xc:none \
        -fill white -stroke "\"#606060\"" -strokewidth $k -draw "\"rectangle $(at $k 1,2 14,14)\"" \
        -fill "\"#d03030\"" -stroke none \
        -draw "\"rectangle $((k * 1)),$((k * 2)) $((k * 15 - 1)),$((k * 6 - 1))\"" \
        -fill "\"#404040\"" -draw "\"rectangle $((k * 4)),0 $((k * 6 - 1)),$((k * 4 - 1))\"" \
        -draw "\"rectangle $((k * 10)),0 $((k * 12 - 1)),$((k * 4 - 1))\"" \
        -fill "\"#909090\"" $dots \
        -fill none -stroke "\"#e00000\"" -strokewidth $k -draw "\"rectangle $(at $k 5,10 7,12)\""
done
