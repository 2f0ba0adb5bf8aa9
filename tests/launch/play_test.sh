#!/usr/bin/env bash
# --play in a real terminal (tmux) and a window (Xvfb): a recording played
# to its end gives the headless replay's last screen, GIF and status; Space
# stops the picture and the status says so; q ends the playing with 0.
# Usage: play_test.sh PC89
set -u
pc89=$(realpath "$1")
command -v tmux >/dev/null || { echo "tmux is not installed: skipped"; exit 77; }
export LANG=C.UTF-8 LC_ALL=C.UTF-8
tmp=$(mktemp -d)
sock="pc89-play-test-$$"
T() { tmux -L "$sock" -f /dev/null "$@"; }
xvfb_pid=
trap 'T kill-server 2>/dev/null; [[ -n $xvfb_pid ]] && kill $xvfb_pid 2>/dev/null; rm -rf "$tmp"' EXIT
fail=0
failed() { echo "FAIL: $*"; fail=1; }
cd "$tmp" || exit 1

# The recording: ten seconds of the fly's flight.
"$pc89" --frontend headless --seed 5 --keys '' --max-time 10 --record-keys rec.keys fly
"$pc89" --keys-file rec.keys --screen-text replay.txt --screen-gif replay.gif fly
[[ $? == 124 ]] || failed "the headless replay did not run out at its end"

play() {  # play NAME ROWS PC89-ARGS...: in a pane of 80 x ROWS
  local name=$1 rows=$2; shift 2
  T new-session -d -s "$name" -x 80 -y "$rows" -c "$tmp" \
    "$pc89 --frontend terminal --mute $* fly 2>$name.err; echo \$? >$name.exit; sleep 600"
}
ended() {  # ended NAME STATUS
  for _ in $(seq 300); do [[ -s $1.exit ]] && break; sleep 0.05; done
  [[ $(cat "$1.exit" 2>/dev/null) == "$2" ]] || failed "$1 ended with '$(cat "$1.exit" 2>/dev/null)', want $2: $(cat "$1.err")"
}
status() { T capture-pane -p -t "$1" | sed -n 26p; }  # the line under the PC's screen
awaits() {  # awaits NAME TEXT: until the status line has TEXT (10 s at most)
  for _ in $(seq 200); do status "$1" | grep -qF -- "$2" && return 0; sleep 0.05; done
  failed "$1: the status never said '$2': '$(status "$1")'"
  return 1
}

# To its end, as the session ended: the headless replay's last screen and GIF.
play whole 25 --play rec.keys --play-exit --screen-text whole.txt --screen-gif whole.gif
ended whole 124
cmp -s whole.txt replay.txt || failed "the last screen is not the replay's: $(diff whole.txt replay.txt | head -4)"
cmp -s whole.gif replay.gif || failed "the GIF is not the headless replay's"

# Paused, the picture stands still; resumed, it moves; q ends it.
play pause 26 --play rec.keys
awaits pause "0:02 / 0:10 / 1x" && {
  T send-keys -t pause Space
  awaits pause "paused"
  T capture-pane -p -t pause | head -25 >paused1.txt
  sleep 0.6
  T capture-pane -p -t pause | head -25 >paused2.txt
  cmp -s paused1.txt paused2.txt || failed "the picture moved while paused"
  T send-keys -t pause Space
  for _ in $(seq 40); do
    T capture-pane -p -t pause | head -25 >resumed.txt
    cmp -s paused2.txt resumed.txt || break
    sleep 0.05
  done
  cmp -s paused2.txt resumed.txt && failed "the picture did not move once resumed"
  status pause | grep -qF paused && failed "still paused: '$(status pause)'"
  T send-keys -t pause q
  ended pause 0
}

# At the end the keyboard is the user's: Ctrl-C, which stops a playing,
# then breaks into the program.
play over 26 --play rec.keys
awaits over "1x" && T send-keys -t over '>'
awaits over "taken over" && { T send-keys -t over C-c; ended over 255; }

# In a window, the status is the title.
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp 3>display 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 50); do [[ -s display ]] && break; sleep 0.1; done
  export DISPLAY=":$(head -1 display)"
  source "$(dirname "$0")/../support/x_window.sh" 2>/dev/null || source "$OLDPWD/$(dirname "$0")/../support/x_window.sh"
  "$pc89" --frontend window --mute --play rec.keys fly 2>window.err &
  pid=$!
  if await_window_title "fly" "/ 0:10 / 1x"; then
    xdotool windowfocus --sync "$win"
    xdotool key space
    await_window_title "fly" "paused" || failed "window: the title does not say paused"
    xdotool key q
    wait "$pid"
    code=$?
    [[ $code == 0 ]] || failed "window: q ended it with $code: $(cat window.err)"
  else
    failed "window: no status in the title: $(xdotool search --name fly getwindowname 2>/dev/null)"
    kill "$pid"
  fi
fi

[[ $fail -eq 0 ]] && echo "play: all passed"
exit $fail
