#!/usr/bin/env bash
# Sessions typed in a real terminal (tmux) with --record-keys, played back
# headless with --keys-file: the same end, picture and tones; the recording
# whole after a signal. Usage: record_test.sh PC89 PNG_PROBE
set -u
pc89=$(realpath "$1") probe=$(realpath "$2")
command -v tmux >/dev/null || { echo "tmux is not installed: skipped"; exit 77; }
export LANG=C.UTF-8 LC_ALL=C.UTF-8
tmp=$(mktemp -d)
sock="pc89-record-test-$$"
T() { tmux -L "$sock" -f /dev/null "$@"; }
trap 'T kill-server 2>/dev/null; rm -rf "$tmp"' EXIT
fail=0
failed() { echo "FAIL: $*"; fail=1; }

# Each session in its own pane; pc89's pid and exit status land in $tmp.
cat > "$tmp/run.sh" <<'RUN'
name=$1; shift
sh -c 'echo $$ > "$0.pid"; exec "$@"' "$name" "$@"
echo $? > "$name.exit"
exec sleep 600
RUN
session() {  # session NAME PC89-ARGS...
  local name=$1; shift
  T new-session -d -s "$name" -x 80 -y 25 -c "$tmp" sh "$tmp/run.sh" "$tmp/$name" \
    "$pc89" --frontend terminal --record-keys "$tmp/$name.keys" "$@"
}
shows() {  # shows NAME TEXT: until the pane shows TEXT (10 s at most)
  for _ in $(seq 200); do T capture-pane -p -t "$1" | grep -qF -- "$2" && return 0; sleep 0.05; done
  failed "$1: '$2' never showed"; T capture-pane -p -t "$1"; return 1
}
ended() {  # ended NAME STATUS
  for _ in $(seq 200); do [[ -s "$tmp/$1.exit" ]] && break; sleep 0.05; done
  [[ $(cat "$tmp/$1.exit" 2>/dev/null) == "$2" ]] || failed "$1 ended with '$(cat "$tmp/$1.exit" 2>/dev/null)', want $2"
}
replay() {  # replay NAME STATUS OUTPUT-ARGS... (the program is last)
  local name=$1 want=$2; shift 2
  "$pc89" --keys-file "$tmp/$name.keys" "$@" 2>"$tmp/$name.err"
  local got=$?
  [[ $got == "$want" ]] || failed "$name played back: exit $got, want $want: $(cat "$tmp/$name.err")"
}

# The polygon menu, a square, Ctrl-C: played back, the same end and the
# square's corners in brown on the last frame.
session square --speed 10 turtle_demos
shows square "OPCION:" && {
  T send-keys -t square 1 Enter; shows square "Lado="
  T send-keys -t square 100 Enter; shows square "Angulo="
  T send-keys -t square 90 Enter; shows square "Numero de lados="
  T send-keys -t square 4 Enter; shows square "giros?"
  T send-keys -t square n
  sleep 1  # the square drawn
  T send-keys -t square C-c
  ended square 255
  head -c 80 "$tmp/square.keys" | grep -qE '^<seed [0-9]+><time-of-day [0-9:.]+><timed>' || failed "square: no seed at the start: $(head -c 60 "$tmp/square.keys")"
  replay square 255 --screen-png "$tmp/square.png" turtle_demos
  [[ $("$probe" "$tmp/square.png" 199,149 99,149 99,49 199,49 150,100) == "6 6 6 6 1" ]] ||
    failed "square: the corners are not brown on blue: $("$probe" "$tmp/square.png" 199,149 99,149 99,49 199,49 150,100)"
}

# The fly, its seed from the clock: two playbacks give the same tones.
session fly --speed 20 fly
sleep 1.5
T send-keys -t fly C-c
ended fly 255
replay fly 255 --sound-log "$tmp/fly1.log" fly
replay fly 255 --sound-log "$tmp/fly2.log" fly
[[ -s "$tmp/fly1.log" ]] && cmp -s "$tmp/fly1.log" "$tmp/fly2.log" || failed "fly: the playbacks' tones differ or are none"

# Ended by SIGTERM: the recording holds the keys typed, and is a whole script.
session term --speed 100 marquee
shows term "     N" && {
  T send-keys -t term a b
  for _ in $(seq 100); do grep -q b "$tmp/term.keys" && break; sleep 0.05; done
  kill -TERM "$(cat "$tmp/term.pid")"
  ended term 143
  grep -q 'a.*b' <(tr -d '\n' < "$tmp/term.keys") || failed "term: the keys typed are not recorded: $(cat "$tmp/term.keys")"
  replay term 124 --max-time 1 marquee
}

# In a window (Xvfb), typed ahead with xdotool: the same square played back.
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp 3>"$tmp/display" 2>/dev/null &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null; T kill-server 2>/dev/null; rm -rf "$tmp"' EXIT
  for _ in $(seq 50); do [[ -s "$tmp/display" ]] && break; sleep 0.1; done
  export DISPLAY=":$(head -1 "$tmp/display")"
  source "$(dirname "$0")/../support/x_window.sh"
  "$pc89" --frontend window --mute --speed 10 --record-keys "$tmp/window.keys" turtle_demos 2>"$tmp/window.err" &
  pid=$!
  if await_window_title "turtle_demos" "pc89"; then
    xdotool windowfocus --sync "$win"
    xdotool key --delay 30 1 Return 1 0 0 Return 9 0 Return 4 Return n
    sleep 1
    xdotool key ctrl+c
    await_window_title "turtle_demos" "exit code 255" || failed "window: Ctrl+C did not end it: $(cat "$tmp/window.err")"
    xdotool key space  # after the end: closes the window, and is no key of the session
    wait "$pid"
    [[ $(tail -n 2 "$tmp/window.keys" | head -n 1) == *"<Ctrl-Break>" && $(tail -n 1 "$tmp/window.keys") == *"<end ctrl-break>" ]] ||
      failed "window: the recording goes on after the end: $(tail -n 2 "$tmp/window.keys")"
    replay window 255 --screen-png "$tmp/window.png" turtle_demos
    [[ $("$probe" "$tmp/window.png" 199,149 99,49 150,100) == "6 6 1" ]] || failed "window: no brown square played back"
  else
    failed "window: no window came up: $(cat "$tmp/window.err")"
    kill "$pid" 2>/dev/null
  fi
else
  echo "no Xvfb or xdotool: the window's recording is not tried"
fi

[[ $fail -eq 0 ]] && echo "record: all passed"
exit $fail
