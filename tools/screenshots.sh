#!/bin/sh
# Writes a picture of each program into docs/, as the monitor showed it (4:3),
# and animated GIFs of the fly, the rat and the marquee beside them: every
# program runs headless with a fixed seed and a key script that ends in a
# snapshot (or, for a GIF, with a time limit). The metainfo shows the
# pictures (packaging/pc89.metainfo.xml.in); the icons are drawn apart
# (packaging/icons/draw.py).
# Usage: tools/screenshots.sh BUILD_DIR
set -eu
build=${1:-build}
pc89="$build/tools/pc89/pc89"
monitor="$build/tools/screenshot/monitor_png"
for tool in "$pc89" "$monitor"; do
  if [ ! -x "$tool" ]; then
    echo "screenshots: $tool is missing; build first (make build)" >&2
    exit 1
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p docs

# shot NAME PROGRAM KEYS: runs PROGRAM with KEYS (which snap NAME) and
# converts the snapshot into docs/NAME.png.
shot() {
  status=0
  "$pc89" --frontend headless --seed 1 --mute --max-time 600 --keys "$3" \
    --screen-text "$work/last.txt" "$2" || status=$?
  # 124: still running when the script ran out, as a snapshot run ends.
  if [ "$status" -ne 0 ] && [ "$status" -ne 124 ]; then
    echo "screenshots: $2 ended with status $status" >&2
    exit 1
  fi
  if [ ! -f "$work/$1.png" ]; then
    echo "screenshots: $2 never reached the snapshot $1" >&2
    exit 1
  fi
  "$monitor" "$work/$1.png" "docs/$1.png"
  echo "docs/$1.png"
}

shot turtle_demos-menu turtle_demos '<snap turtle_demos-menu>'
shot turtle_demos-polygons turtle_demos '1<Enter>40<Enter>120<Enter>6<Enter>s6<Enter><snap turtle_demos-polygons>'
shot turtle_demos-fly turtle_demos '2<Enter><wait 61><snap turtle_demos-fly>'
shot turtle_demos-rat turtle_demos '3<Enter><wait 40><snap turtle_demos-rat>'
shot fly fly '<wait 61><snap fly>'
shot byte_editor byte_editor 'F000<Enter>E000<Enter>16<Enter><snap byte_editor>'
shot memory_viewer memory_viewer 'F000<Enter>E000<Enter><snap memory_viewer>'
shot marquee marquee '<wait 80><snap marquee>'

# movie NAME PROGRAM KEYS SECONDS: the run as an animated GIF at 4:3 in
# docs/NAME.gif, until the program ends or SECONDS of emulated time pass.
movie() {
  status=0
  "$pc89" --frontend headless --seed 1 --mute --max-time "$4" --keys "$3" --screen-gif "docs/$1.gif" \
    --gif-scale 4:3 "$2" || status=$?
  if [ "$status" -ne 0 ] && [ "$status" -ne 124 ]; then
    echo "screenshots: $2 ended with status $status" >&2
    exit 1
  fi
  echo "docs/$1.gif"
}
movie fly fly '' 3600                       # the whole flight, then the credits
movie turtle_demos-rat turtle_demos '3<Enter><wait 120>' 120
movie marquee marquee '' 80
