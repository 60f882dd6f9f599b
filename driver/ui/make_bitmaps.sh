#!/usr/bin/env bash
# Draws the dialogs' two pictures with ImageMagick: logo.bmp (121 x 32, 256 colours) and
# download.bmp (30 x 30, 16 colours). The .bmp files are kept in the tree; rerun this only
# to change them.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

# The maker's name in white on a blue band with a lighter stripe.
convert -size 121x32 gradient:'#1c3f94-#0a1f5c' \
  -fill '#f2b705' -draw 'rectangle 0,27 120,29' \
  -font "$font" -pointsize 17 -fill white -gravity center -annotate +0-2 QB73K302 \
  -colors 256 -type Palette -compress none -define bmp:format=bmp3 BMP3:logo.bmp

# LOAD over a star between two arrows pointing down, on the dialog's grey; drawn without
# smoothing so that it keeps to the 16 standard colours.
convert -size 30x30 xc:'#c0c0c0' +antialias \
  -font "$font" -pointsize 9 -fill '#000080' -gravity north -annotate +0-1 LOAD \
  -gravity northwest \
  -fill '#ffff00' -stroke '#808000' \
  -draw 'polygon 15,11 17,16 22,16 18,19 20,24 15,21 10,24 12,19 8,16 13,16' \
  -stroke none -fill '#ff0000' \
  -draw 'rectangle 3,12 5,21' -draw 'polygon 1,21 7,21 4,27' \
  -draw 'rectangle 24,12 26,21' -draw 'polygon 22,21 28,21 25,27' \
  +dither -colors 16 -type Palette -compress none BMP3:download.bmp
