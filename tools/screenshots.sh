#!/bin/sh
# Writes a picture of each program into docs/, as the monitor showed it (4:3),
# animated GIFs of the fly, the rat and the marquee beside them, and the web
# page's icons into web/src/:
# every program runs headless with a fixed seed and a key script that ends
# in a snapshot (or, for a GIF, with a time limit). With --icons, writes instead each program's menu icon, a
# square of one of those pictures, as DIR/SIZExSIZE/pc89-PROGRAM.png.
# Usage: tools/screenshots.sh BUILD_DIR [--icons DIR SIZE...]
set -eu
build=${1:-build}
icons=
if [ "${2:-}" = --icons ]; then
  icons=${3:?"screenshots: --icons needs a folder and sizes"}
  shift 3
  sizes="$*"
fi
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
[ -n "$icons" ] || mkdir -p docs

# shot NAME PROGRAM KEYS [X Y SIZE]: runs PROGRAM with KEYS (which snap NAME)
# and converts the snapshot into docs/NAME.png; with --icons, the square of
# SIZE at (X, Y) of that 800x600 picture becomes PROGRAM's icon.
shot() {
  if [ -n "$icons" ] && [ $# -lt 6 ]; then return 0; fi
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
  if [ -z "$icons" ]; then
    "$monitor" "$work/$1.png" "docs/$1.png"
    echo "docs/$1.png"
    return 0
  fi
  for size in $sizes; do
    mkdir -p "$icons/${size}x$size"
    "$monitor" "$work/$1.png" "$icons/${size}x$size/pc89-$2.png" "$4" "$5" "$6" "$size"
  done
}

shot turtle_demos-menu turtle_demos '<snap turtle_demos-menu>'
shot turtle_demos-polygons turtle_demos '1<Enter>40<Enter>120<Enter>6<Enter>s6<Enter><snap turtle_demos-polygons>' \
  150 50 500
shot turtle_demos-fly turtle_demos '2<Enter><wait 61><snap turtle_demos-fly>'
shot turtle_demos-rat turtle_demos '3<Enter><wait 40><snap turtle_demos-rat>'
shot fly fly '<wait 61><snap fly>' 40 0 450
shot byte_editor byte_editor 'F000<Enter>E000<Enter>16<Enter><snap byte_editor>' 10 160 280
shot memory_viewer memory_viewer 'F000<Enter>E000<Enter><snap memory_viewer>' 400 130 400
shot marquee marquee '<wait 80><snap marquee>' 480 0 320
[ -z "$icons" ] || exit 0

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

# The web page's icons: the polygons' menu-icon square for the page itself,
# and each program's screen whole for its entry in the menu and its shortcut.
"$monitor" "$work/turtle_demos-polygons.png" web/src/icon-512.png 150 50 500 512
"$monitor" "$work/turtle_demos-polygons.png" web/src/icon-192.png 150 50 500 192
"$monitor" --fit 96 "$work/turtle_demos-polygons.png" web/src/icon-turtle_demos.png
for program in fly byte_editor memory_viewer marquee; do
  "$monitor" --fit 96 "$work/$program.png" "web/src/icon-$program.png"
done
echo "web/src/icon-*.png"
