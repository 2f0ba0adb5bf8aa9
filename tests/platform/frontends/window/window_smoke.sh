#!/usr/bin/env bash
# The window front-end in a real X server (Xvfb): keys typed with xdotool
# reach the program, the picture matches a headless run's, PrintScreen saves
# it (native and 4:3) and says so in the title for a moment, the last screen
# stays with the exit code in the title until a key, its cursor blinking, the
# picture follows a resize; and (given the launcher) a real program's graphics are what its
# headless run shows; and (given the window tests) the screen's pixel checks
# pass on X11 too. The exit statuses: window_exits.sh.
set -u
probe="$1"
pc89="${2:-}"
window_tests="${3:-}"
for tool in Xvfb xdotool setxkbmap import compare convert; do
  command -v "$tool" >/dev/null || { echo "window smoke test skipped: $tool is missing"; exit 77; }
done
tmp=$(mktemp -d)
xvfb_pid=
cleanup() {
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [[ -f "$tmp/err" ]] && sed 's/^/  stderr: /' "$tmp/err"; exit 1; }

# A screen with room for the 1600x1200 window.
Xvfb -displayfd 3 -screen 0 1920x1300x24 -noreset -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do [[ -s "$tmp/display" ]] && break; sleep 0.1; done
[[ -s "$tmp/display" ]] || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
export DISPLAY=":$(head -1 "$tmp/display")"
# A Spanish keyboard: ñ and ¿ have keys of their own, so xdotool need not
# remap one for them while the program reads the keyboard.
setxkbmap es || fail "cannot load the Spanish keyboard layout"

# The screen's pixel checks, drawn straight to the X display.
if [[ -n "$window_tests" ]]; then
  PC89_SCREEN_TEST_DRIVER=x11 "$window_tests" --gtest_filter='ScreenTest.*' >"$tmp/screen_tests" 2>&1 ||
    { sed 's/^/  /' "$tmp/screen_tests"; fail "the screen's tests fail on X11"; }
fi

# Waits for the probe's window whose title contains $1; sets $win.
source "$(dirname "$0")/../../../support/x_window.sh"
await_title() { await_window_title "window_probe" "$1"; }

# Typing, PrintScreen, the last screen, the picture.
mkdir "$tmp/shots"
(cd "$tmp/shots" && exec "$probe" --frontend window) >"$tmp/out" 2>"$tmp/err" &
pid=$!
await_title "window_probe - pc89" || fail "no window came up"
xdotool windowfocus --sync "$win"
xdotool type --delay 20 "hola ñ¿"
# The probe beeps 20 ms for each key; PrintScreen is the window's own, at once.
sleep 0.5
xdotool key Print
await_title " - saved window_probe-" || fail "PrintScreen is not named in the title: $(xdotool getwindowname "$win")"
title=$(xdotool getwindowname "$win")
shot=$(sed 's/.* - saved //; s/ and .*//' <<<"$title")
[[ "$title" == *" - saved $shot and ${shot%.png}-4x3.png" ]] || fail "the title does not name both pictures: $title"
[[ -f "$tmp/shots/$shot" && -f "$tmp/shots/${shot%.png}-4x3.png" ]] || fail "no pictures beside '$shot': $(ls "$tmp/shots")"
[[ $(ls "$tmp/shots" | wc -l) -eq 2 ]] || fail "PrintScreen left more than its two pictures: $(ls "$tmp/shots")"
[[ $(identify -format '%wx%h' "$tmp/shots/$shot") == 640x200 ]] || fail "the native picture is not 640x200"
[[ $(identify -format '%wx%h' "$tmp/shots/${shot%.png}-4x3.png") == 640x480 ]] || fail "the 4:3 picture is not 640x480"
# The title is the window's own again after a moment.
for _ in $(seq 50); do [[ $(xdotool getwindowname "$win") == "window_probe - pc89" ]] && break; sleep 0.1; done
[[ $(xdotool getwindowname "$win") == "window_probe - pc89" ]] || fail "the title still says '$(xdotool getwindowname "$win")'"
xdotool key Escape
await_title "exit code 3" || fail "the title does not give the exit code: $(xdotool getwindowname "$win")"
import -window "$win" "$tmp/window.png" || fail "no screenshot"
kill -0 "$pid" 2>/dev/null || fail "the window did not wait for a key at the end"
# While it waits, the cursor goes on blinking (7.5 times a second): two
# looks at the window, some way apart, see both phases.
phases=$(md5sum <"$tmp/window.png")
for _ in $(seq 20); do
  sleep 0.0$((RANDOM % 9 + 1))
  import -window "$win" "$tmp/blink.png" || fail "no screenshot"
  phases=$(printf '%s\n' "$phases" "$(md5sum <"$tmp/blink.png")" | sort -u)
  [[ $(wc -l <<<"$phases") -ge 2 ]] && break
done
[[ $(wc -l <<<"$phases") -ge 2 ]] || fail "the last screen's cursor does not blink"
# A wider window: the picture follows, 800x600 in the middle, black beside.
xdotool windowsize --sync "$win" 1000 600
sleep 0.2
import -window "$win" "$tmp/small.png" || fail "no screenshot of the resized window"
small=$(convert "$tmp/small.png" -format '%wx%h %[pixel:p{50,300}] %[pixel:p{105,595}] %[pixel:p{950,300}]' info: | sed 's/srgb(0,0,0)/black/g')
[[ "$small" == "1000x600 black srgb(0,0,170) black" ]] || fail "the resized window shows '$small'"
xdotool key space
wait "$pid"
code=$?
[[ $code -eq 3 ]] || fail "exit code $code, want 3"
grep -v '^pc89: no sound: ' "$tmp/err" | grep -q . && fail "something else was written on stderr"

"$probe" --frontend headless --keys 'hola ñ¿<Esc>' --screen-png "$tmp/headless.png" >/dev/null 2>&1
[[ $? -eq 3 ]] || fail "the headless run did not end with 3"
# Each raster pixel's middle in the 1600x1200 window; the cursor may blink.
convert "$tmp/window.png" -define sample:offset=50x50 -sample '640x200!' "$tmp/sampled.png"
differ=$(compare -metric AE "$tmp/sampled.png" "$tmp/headless.png" null: 2>&1)
[[ "$differ" =~ ^[0-9]+$ ]] && (( differ <= 16 )) || fail "the window's picture differs from video memory in $differ pixels"
differ=$(compare -metric AE "$tmp/shots/$shot" "$tmp/headless.png" null: 2>&1)
[[ "$differ" =~ ^[0-9]+$ ]] && (( differ <= 16 )) || fail "the saved picture differs from video memory in $differ pixels"

# A real program: the polygon demonstration's triangle, 5x6 whole pixels.
if [[ -n "$pc89" ]]; then
  keys=(1 Return 6 0 Return 6 0 Return 3 Return n)
  "$pc89" --frontend headless --keys '1<Enter>60<Enter>60<Enter>3<Enter>n' --screen-png "$tmp/poly.png" \
    turtle_demos >/dev/null 2>&1
  "$pc89" --frontend window --mute turtle_demos >"$tmp/out" 2>"$tmp/err" &
  pid=$!
  for _ in $(seq 50); do
    win=$(xdotool search --name "turtle_demos" 2>/dev/null | head -1)
    [[ -n "$win" ]] && break
    sleep 0.1
  done
  [[ -n "$win" ]] || fail "no window for turtle_demos"
  xdotool windowfocus --sync "$win"
  for k in "${keys[@]}"; do xdotool key "$k"; done
  differ=unknown
  for _ in $(seq 30); do
    import -window "$win" "$tmp/tri.png" &&
      convert "$tmp/tri.png" -define sample:offset=50x50 -sample '320x200!' "$tmp/tri-sampled.png" &&
      differ=$(compare -metric AE "$tmp/tri-sampled.png" "$tmp/poly.png" null: 2>&1)
    [[ "$differ" == 0 ]] && break
    sleep 0.1
  done
  [[ "$differ" == 0 ]] || fail "the triangle in the window differs from headless in $differ pixels"
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
fi
echo "window smoke test passed"
