#!/usr/bin/env bash
# Every way a live session ends, recorded and replayed headless: the
# recording's last line says how, the replay ends with the same status, and
# the replay's own recording is the session's to the microsecond (the same
# keys at the same times, the same end at the same time). A recording that
# is there already is refused and kept; --overwrite replaces it.
# Usage: session_end_test.sh PC89 [X_CLOSE_WINDOW]
set -u
set -m  # background jobs keep SIGINT, as a shell's foreground job does
pc89=$(realpath "$1") close_window=${2:-}
command -v tmux >/dev/null || { echo "tmux is not installed: skipped"; exit 77; }
export LANG=C.UTF-8 LC_ALL=C.UTF-8
tmp=$(mktemp -d)
sock="pc89-end-test-$$"
T() { tmux -L "$sock" -f /dev/null "$@"; }
xvfb_pid=
trap 'T kill-server 2>/dev/null; [[ -n $xvfb_pid ]] && kill $xvfb_pid 2>/dev/null; rm -rf "$tmp"' EXIT
fail=0
failed() { echo "FAIL: $*"; fail=1; }

cat > "$tmp/run.sh" <<'RUN'
name=$1; shift
sh -c 'echo $$ > "$0.pid"; exec "$@"' "$name" "$@" 2>"$name.err"
echo $? > "$name.exit"
[ -n "$TMUX" ] && exec sleep 600  # a pane that stays, for its last screen
RUN
# The ways to end a session, each given the session's name.
menu_4() { T send-keys -t "$1" BSpace BSpace 4 Enter; }
ctrl_c() { T send-keys -t "$1" C-c; }
signal() { kill "-$2" "$(cat "$tmp/$1.pid")"; }
close() { "$close_window" "$win"; }
kill_client() { xdotool windowkill "$win"; }

# live NAME FRONTEND PROGRAM: the program with two keys typed, in a tmux
# pane or a window.
live() {
  local name=$1 frontend=$2 program=$3
  if [[ $frontend == terminal ]]; then
    T new-session -d -s "$name" -x 80 -y 25 -c "$tmp" sh "$tmp/run.sh" "$tmp/$name" \
      "$pc89" --frontend terminal --mute --record-keys "$tmp/$name.keys" "$program"
    for _ in $(seq 200); do T capture-pane -p -t "$name" | grep -qE "     N|OPCION" && break; sleep 0.05; done
    T send-keys -t "$name" a b
  else
    (cd "$tmp" && sh "$tmp/run.sh" "$tmp/$name" "$pc89" --frontend window --mute --record-keys "$tmp/$name.keys" "$program") \
      </dev/null >/dev/null 2>&1 &
    await_window_title "$program" "pc89" || { failed "$name: no window came up"; return 1; }
    xdotool windowfocus --sync "$win"
    xdotool type --delay 30 ab
  fi
  for _ in $(seq 100); do grep -q b "$tmp/$name.keys" 2>/dev/null && break; sleep 0.05; done
  sleep 0.3
}
ended() {  # ended NAME: the session's exit status, once it has one
  for _ in $(seq 200); do [[ -s "$tmp/$1.exit" ]] && break; sleep 0.05; done
  cat "$tmp/$1.exit" 2>/dev/null
}

check() {  # check NAME FRONTEND PROGRAM HOW STATUS END-LINE
  local name=$1 frontend=$2 program=$3 how=$4 want=$5 end=$6
  live "$name" "$frontend" "$program" || return
  # shellcheck disable=SC2086
  ${how% *} "$name" ${how#* }
  local got
  got=$(ended "$name")
  [[ $got == "$want" ]] || failed "$name: the session ended with '$got', want $want: $(cat "$tmp/$name.err")"
  [[ $(tail -n 1 "$tmp/$name.keys") == *"$end" ]] || failed "$name: the last line is '$(tail -n 1 "$tmp/$name.keys")', want $end"
  "$pc89" --keys-file "$tmp/$name.keys" --record-keys "$tmp/$name.replay.keys" "$program" 2>"$tmp/$name.replay.err"
  got=$?
  [[ $got == "$want" ]] || failed "$name: the replay ended with $got, want $want: $(cat "$tmp/$name.replay.err")"
  cmp -s "$tmp/$name.keys" "$tmp/$name.replay.keys" ||
    failed "$name: the replay did not run as the session: $(diff "$tmp/$name.keys" "$tmp/$name.replay.keys" | head -5)"
}

if [[ -n $close_window ]] && command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp 3>"$tmp/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 50); do [[ -s "$tmp/display" ]] && break; sleep 0.1; done
  export DISPLAY=":$(head -1 "$tmp/display")"
  source "$(dirname "$0")/../support/x_window.sh"
  windows=yes
else
  echo "no Xvfb, xdotool or X close tool: the window's ends are not tried"
  windows=
fi

while IFS='|' read -r name frontend program how want end; do
  [[ $frontend == window && -z $windows ]] && continue
  check "$name" "$frontend" "$program" "$how" "$want" "$end"
done <<TABLE
exit|terminal|turtle_demos|menu_4|0|<end exit 0>
break|terminal|marquee|ctrl_c|255|<end ctrl-break>
term|terminal|marquee|signal TERM|143|<end signal 15>
hup|terminal|marquee|signal HUP|129|<end signal 1>
closed|window|marquee|close|255|<end window-closed>
lost|window|marquee|kill_client|1|<end display-lost>
wterm|window|marquee|signal TERM|143|<end signal 15>
TABLE

# Killed outright (kill -9): no end line; the replay says once that the
# recording was cut, types the keys it holds, and runs out.
T new-session -d -s killed -x 80 -y 25 -c "$tmp" sh "$tmp/run.sh" "$tmp/killed" \
  "$pc89" --frontend terminal --mute --record-keys "$tmp/killed.keys" marquee
for _ in $(seq 200); do T capture-pane -p -t killed | grep -qF "     N" && break; sleep 0.05; done
T send-keys -t killed a b
for _ in $(seq 100); do grep -q b "$tmp/killed.keys" 2>/dev/null && break; sleep 0.05; done
kill -KILL "$(cat "$tmp/killed.pid")"
[[ $(ended killed) == 137 ]] || failed "kill -9: the session ended with '$(cat "$tmp/killed.exit")'"
"$pc89" --keys-file "$tmp/killed.keys" --max-time 5 --record-keys "$tmp/killed.replay.keys" marquee 2>"$tmp/killed.err"
got=$?
[[ $got == 124 && $(wc -l <"$tmp/killed.err") == 1 ]] && grep -qF "cut short" "$tmp/killed.err" ||
  failed "kill -9: the replay ended with $got, saying '$(cat "$tmp/killed.err")'"
# The replay's own recording: the session's keys at their times, then its end.
[[ $(head -n "$(grep -c '' "$tmp/killed.keys")" "$tmp/killed.replay.keys") == "$(cat "$tmp/killed.keys")" ]] ||
  failed "kill -9: the replay did not type the keys recorded: $(cat "$tmp/killed.replay.keys")"
T kill-session -t killed 2>/dev/null

# A recording is never replaced unasked: refused before anything runs, and kept.
cp "$tmp/exit.keys" "$tmp/kept.keys"
"$pc89" --frontend headless --keys 'x' --record-keys "$tmp/exit.keys" marquee 2>"$tmp/refused.err"
got=$?
[[ $got == 2 ]] && grep -qF "$tmp/exit.keys" "$tmp/refused.err" && grep -qF -- --overwrite "$tmp/refused.err" ||
  failed "an existing recording: exit $got, '$(cat "$tmp/refused.err")', want 2 naming it and --overwrite"
cmp -s "$tmp/exit.keys" "$tmp/kept.keys" || failed "the refused run changed the recording that was there"
"$pc89" --frontend headless --keys '<wait 1><Esc>' --overwrite --record-keys "$tmp/exit.keys" marquee ||
  failed "--overwrite: exit $?"
[[ $(tail -n 1 "$tmp/exit.keys") == "<wait "*"<end exit 0>" ]] && ! cmp -s "$tmp/exit.keys" "$tmp/kept.keys" ||
  failed "--overwrite did not replace the recording: $(cat "$tmp/exit.keys")"

[[ $fail -eq 0 ]] && echo "session ends: all passed"
exit $fail
