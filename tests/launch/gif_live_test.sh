#!/usr/bin/env bash
# The outputs in the real-time front-ends: the memory viewer at its first
# prompt for about two seconds in a terminal (tmux) and in a window (Xvfb),
# ended by Ctrl-Break; its GIF is complete and shows the cursor blinking,
# in emulated time. Output options choose no front-end: given alone in a
# terminal, the run is the terminal's, and its last screen's files are
# written as it ends. Usage: gif_live_test.sh PC89
set -u
pc89=$(realpath "$1")
for tool in tmux identify; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
tmp=$(mktemp -d)
sock="pc89-gif-test-$$"
xvfb_pid=
trap 'tmux -L "$sock" kill-server 2>/dev/null; tmux -L "$sock-2" kill-server 2>/dev/null; [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid"; rm -rf "$tmp"' EXIT
fail=0
failed() { echo "FAIL: $*"; fail=1; }

# check NAME STATUS: the run's exit status, and its GIF complete, 1.5 s
# long at least, with the cursor's blink in it (a frame each 133 ms).
check() {
  local name=$1 want=$2 got
  for _ in $(seq 200); do [[ -s "$tmp/$name.rc" ]] && break; sleep 0.05; done
  got=$(cat "$tmp/$name.rc" 2>/dev/null)
  [[ "$got" == "$want" ]] || failed "$name ended with '$got', want $want: $(cat "$tmp/$name.err")"
  [[ $(tail -c 1 "$tmp/$name.gif" | od -An -t x1 | tr -d ' ') == 3b ]] || { failed "$name: no complete GIF"; return; }
  local frames total
  frames=$(identify "$tmp/$name.gif" | wc -l)
  total=$(identify -format "%T\n" "$tmp/$name.gif" | awk '{s += $1} END {print s}')
  [[ $frames -ge 10 && $total -ge 150 ]] || failed "$name: $frames frames over $total cs"
}

run() {  # run FRONT-END: the command line that runs the viewer there
  echo "$pc89 --frontend $1 --mute --screen-gif $tmp/$1.gif memory_viewer 2>$tmp/$1.err; echo \$? >$tmp/$1.rc"
}
tmux -L "$sock" new-session -d -x 80 -y 25 "$(run terminal)"
sleep 2
tmux -L "$sock" send-keys C-c
check terminal 255

# Every output but the GIF, and no --frontend: the terminal's run.
outputs="--screen-text $tmp/last.txt --screen-attrs $tmp/last.attrs --screen-cursor $tmp/last.cursor"
outputs+=" --screen-png $tmp/last.png --sound-log $tmp/last.log --wav $tmp/last.wav --record-keys $tmp/last.keys"
# (A server of its own: the first one may still be going away.)
tmux -L "$sock-2" new-session -d -x 80 -y 25 \
  "cd $tmp && $pc89 --mute $outputs memory_viewer 2>$tmp/last.err; echo \$? >$tmp/last.rc"
for _ in $(seq 100); do
  tmux -L "$sock-2" capture-pane -p | grep -q "Segmento (Hex):" && break
  sleep 0.05
done
tmux -L "$sock-2" capture-pane -p | grep -q "Segmento (Hex):" || failed "output options: nothing in the terminal"
tmux -L "$sock-2" send-keys C-c
for _ in $(seq 200); do [[ -s "$tmp/last.rc" ]] && break; sleep 0.05; done
[[ "$(cat "$tmp/last.rc" 2>/dev/null)" == 255 ]] || failed "output options: ended with '$(cat "$tmp/last.rc")': $(cat "$tmp/last.err")"
grep -q "Segmento (Hex): ^C" "$tmp/last.txt" || failed "output options: the last screen's text: $(cat "$tmp/last.txt")"
[[ $(wc -l <"$tmp/last.attrs") -eq 25 && -s "$tmp/last.cursor" && -e "$tmp/last.log" ]] ||
  failed "output options: the last screen's attributes, cursor or sound log missing"
[[ $(head -c 4 "$tmp/last.png" | tail -c 3) == PNG && $(head -c 4 "$tmp/last.wav") == RIFF ]] ||
  failed "output options: no PNG or WAV"
grep -q "<Ctrl-Break>" "$tmp/last.keys" || failed "output options: the keys: $(cat "$tmp/last.keys")"

if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  Xvfb -displayfd 3 -screen 0 1920x1300x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 50); do [[ -s "$tmp/display" ]] && break; sleep 0.1; done
  export DISPLAY=":$(head -1 "$tmp/display")"
  source "$(dirname "$0")/../support/x_window.sh"
  bash -c "$(run window)" &
  if await_window_title "^memory_viewer - " "memory_viewer - pc89"; then
    sleep 2
    xdotool windowfocus --sync "$win" key ctrl+c
    await_window_title "^memory_viewer - " "ended with exit code 255" && xdotool key space
    check window 255
  else
    failed "no window: $(cat "$tmp/window.err")"
  fi
else
  echo "gif in the window: skipped (no Xvfb or xdotool)"
fi
[[ $fail -eq 0 ]] && echo "gif in the live front-ends: all passed"
exit $fail
