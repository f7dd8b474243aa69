#!/bin/sh
# Renders the program's pictures from vantiro.svg (needs ImageMagick); the PNGs are kept in git.
set -e
cd "$(dirname "$0")"
for s in 16 32 48 64; do
    convert -background none -density $((72 * s * 4 / 64)) vantiro.svg -resize "${s}x${s}" "PNG32:vantiro-$s.png"
done
