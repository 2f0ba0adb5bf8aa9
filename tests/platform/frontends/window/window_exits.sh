#!/usr/bin/env bash
# The window's exit statuses in a real X server (Xvfb), from the one table of
# every front-end: the program's own code, 255 for Ctrl-Break and for a
# closed window, 128 + N for a fatal signal (also while the last screen
# stands), 1 for a lost display, with one line saying so and the WAV
# recording complete.
# usage: window_exits.sh WINDOW_PROBE X_CLOSE_WINDOW
set -u
# Background jobs of a script ignore SIGINT unless jobs are under control.
set -m
probe="$1"
close_window="$2"
for tool in Xvfb xdotool sox soxi; do
  command -v "$tool" >/dev/null || { echo "window exit test skipped: $tool is missing"; exit 77; }
done
tmp=$(mktemp -d)
servers=()
cleanup() {
  for p in "${servers[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [[ -s "$tmp/err" ]] && sed 's/^/  stderr: /' "$tmp/err"; exit 1; }

# start_x NAME: a fresh Xvfb; its display in $display, its process in $server.
start_x() {
  Xvfb -displayfd 3 -screen 0 1920x1300x24 -noreset -nolisten tcp 3>"$tmp/$1.display" 2>"$tmp/$1.log" &
  server=$!
  servers+=("$server")
  for _ in $(seq 50); do [[ -s "$tmp/$1.display" ]] && break; sleep 0.1; done
  [[ -s "$tmp/$1.display" ]] || fail "Xvfb did not start: $(cat "$tmp/$1.log")"
  display=":$(head -1 "$tmp/$1.display")"
}
source "$(dirname "$0")/../../../support/x_window.sh"

# start OPTIONS...: the probe in a window on $DISPLAY; sets $pid and $win.
start() {
  "$probe" --frontend window --mute "$@" >"$tmp/out" 2>"$tmp/err" &
  pid=$!
  await_window_title "window_probe" "window_probe - pc89" || fail "no window came up"
  xdotool windowfocus --sync "$win"
}
# ended WANT WHAT [STDERR]: the probe ends within 10 s with WANT, having
# written STDERR (a regular expression of its one line) or nothing.
ended() {
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && { kill -KILL "$pid"; fail "$2: still running"; }
  wait "$pid"
  code=$?
  [[ $code -eq $1 ]] || fail "$2: exit status $code, want $1"
  if [[ -n "${3:-}" ]]; then
    [[ $(wc -l <"$tmp/err") -eq 1 ]] && grep -Eq "$3" "$tmp/err" || fail "$2: stderr is not one line like '$3'"
  else
    [[ -s "$tmp/err" ]] && fail "$2: something was written on stderr"
  fi
  return 0
}

start_x main
export DISPLAY="$display"

# The ways to end a run: what is done to the window, and the status.
esc() { xdotool key Escape; await_window_title "window_probe" "exit code 3" || fail "no exit code in the title"; xdotool key space; }
ctrl_c() { xdotool key ctrl+c; await_window_title "window_probe" "exit code 255" || fail "Ctrl+C did not break"; xdotool key Return; }
close() { "$close_window" "$win"; }
signal() { kill "-$1" "$pid"; }
on_last_screen() { xdotool key Escape; await_window_title "window_probe" "exit code 3" || fail "no exit code"; kill -TERM "$pid"; }
killed_client() { xdotool windowkill "$win"; }
lost='^pc89: lost the display :[0-9]+ \(its X server closed the connection\)'
while IFS='|' read -r what how want stderr; do
  start
  # shellcheck disable=SC2086
  $how
  ended "$want" "$what" "$stderr"
done <<EOF
Esc, the program's own code|esc|3|
Ctrl+C, Ctrl-Break|ctrl_c|255|
the window closed|close|255|
SIGTERM|signal TERM|143|
SIGHUP|signal HUP|129|
SIGINT from outside|signal INT|130|
SIGQUIT|signal QUIT|131|
SIGTERM on the last screen|on_last_screen|143|
the display's connection killed|killed_client|1|$lost
EOF

# The X server itself ends while the speaker is being recorded: the run
# stops with 1 and the recording is whole up to there.
start_x doomed
export DISPLAY="$display"
start --wav "$tmp/lost.wav"
xdotool type --delay 40 "abc"
sleep 0.2
kill "$server"
ended 1 "the X server gone" "$lost"
samples=$(soxi -s "$tmp/lost.wav" 2>/dev/null)
size=$(stat -c %s "$tmp/lost.wav")
[[ -n "$samples" ]] && (( samples > 0 && samples * 2 + 44 == size )) ||
  fail "the recording's header says ${samples:-nothing} samples in $size bytes"
sox "$tmp/lost.wav" -n stat 2>/dev/null || fail "sox cannot read the recording"
echo "window exit test passed"
