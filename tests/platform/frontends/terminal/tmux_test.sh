#!/usr/bin/env bash
# The terminal front-end in a real terminal (tmux): programs start, take
# keys, show their screen and colours, and give the terminal back as it was
# however they end. Usage: tmux_test.sh PC89 MARQUEE KEY_ECHO
set -u
pc89=$(realpath "$1") marquee=$(realpath "$2") key_echo=$(realpath "$3")
command -v tmux >/dev/null || { echo "tmux is not installed: skipped"; exit 77; }
export LANG=C.UTF-8 LC_ALL=C.UTF-8
tmp=$(mktemp -d)
sock="pc89-terminal-test-$$"
T() { tmux -L "$sock" -f "$tmp/tmux.conf" "$@"; }
trap 'T kill-server 2>/dev/null; rm -rf "$tmp"' EXIT
cat > "$tmp/tmux.conf" <<'CONF'
set -g default-terminal tmux-256color
set -g escape-time 0
CONF
# Each run: the tty settings before and after, the pid, the exit status;
# then the pane stays, showing what the program left on the normal screen.
cat > "$tmp/run.sh" <<'RUN'
name="$1"; shift
ulimit -c 0
stty -g > "$name.before"
sh -c 'echo $$ > "$0.pid"; exec "$@"' "$name" "$@"
echo $? > "$name.exit.tmp"
stty -g > "$name.after"
mv "$name.exit.tmp" "$name.exit"
exec sleep 600
RUN
fail=0
failed() { echo "FAIL: $*"; fail=1; }

start() {  # start NAME COLS ROWS COMMAND...
  local name="$1" cols="$2" rows="$3"; shift 3
  T new-session -d -s "$name" -x "$cols" -y "$rows" -c "$tmp" bash "$tmp/run.sh" "$tmp/$name" "$@"
}
screen() { T capture-pane -p -t "$1" "${@:2}"; }
wait_for() {  # wait_for NAME TEXT: until the pane shows TEXT (5 s at most)
  for _ in $(seq 100); do screen "$1" | grep -qF -- "$2" && return 0; sleep 0.05; done
  failed "$1: '$2' never showed; the pane:"; screen "$1"; return 1
}
keys_shown() { screen "$1" | tr '\n' ' ' | tr -s ' '; }
wait_keys() {  # wait_keys NAME TEXT: as wait_for, one line per key read
  for _ in $(seq 100); do keys_shown "$1" | grep -qF -- "$2" && return 0; sleep 0.05; done
  failed "$1: '$2' never showed; the pane:"; screen "$1"; return 1
}
wait_exit() {  # wait_exit NAME STATUS
  for _ in $(seq 100); do [[ -f "$tmp/$1.exit" ]] && break; sleep 0.05; done
  [[ -f "$tmp/$1.exit" ]] || { failed "$1 did not end"; return 1; }
  local got; got=$(cat "$tmp/$1.exit")
  [[ "$got" == "$2" ]] || failed "$1 ended with $got, want $2"
  cmp -s "$tmp/$1.before" "$tmp/$1.after" || failed "$1: stty -g differs after the run"
  [[ $(T display -p -t "$1" '#{alternate_on}') == 0 ]] || failed "$1: still on the alternate screen"
}

# The marquee: its strips in light grey on blue, ESC ends it with 0 and the
# last screen stays in the normal screen.
start marquee 80 25 "$pc89" --frontend terminal --speed 100 marquee
wait_for marquee "     N" && {
  screen marquee -e | grep -qF $'\e[38;5;248m\e[48;5;19m' || failed "marquee: no light grey on blue"
  T send-keys -t marquee Escape
  wait_exit marquee 0
  screen marquee | grep -qF "     N" || failed "marquee: the last screen is not left behind"
}

# Ctrl-C is Ctrl-Break: "^C" on the screen and exit code 255.
start break 80 25 "$pc89" --frontend terminal --speed 100 marquee
wait_for break "     N" && { T send-keys -t break C-c; wait_exit break 255; wait_for break "^C"; }

# Signals that end the program give the terminal back too.
for sig in TERM HUP QUIT; do
  start "sig$sig" 80 25 "$pc89" --frontend terminal --speed 100 marquee
done
for sig in TERM HUP QUIT; do
  wait_for "sig$sig" "     N" && kill -s "$sig" "$(cat "$tmp/sig$sig.pid")"
done
wait_exit sigTERM 143
wait_exit sigHUP 129
wait_exit sigQUIT 131
wait_for sigTERM "     N"

# SIGHUP ignored from the start (nohup, or a shell's trap): it stays ignored,
# and the run goes on until its own end.
start nohup 80 25 sh -c 'trap "" HUP; exec "$@"' sh "$pc89" --frontend terminal --speed 100 marquee
wait_for nohup "     N" && {
  kill -s HUP "$(cat "$tmp/nohup.pid")"
  before=$(screen nohup)
  for _ in $(seq 100); do [[ "$(screen nohup)" != "$before" ]] && break; sleep 0.05; done
  [[ "$(screen nohup)" != "$before" && ! -f "$tmp/nohup.exit" ]] || failed "nohup: the run did not go on after SIGHUP"
  T send-keys -t nohup Escape
  wait_exit nohup 0
}

# Stopped and continued: drawn again, whatever was written over it meanwhile.
start stop 80 25 env PC89_FRONTEND=terminal "$key_echo"
wait_for stop "keys:" && {
  kill -s STOP "$(cat "$tmp/stop.pid")"
  printf '\e[H\e[2Jscribbled over' > "$(T display -p -t stop '#{pane_tty}')"
  wait_for stop "scribbled over"
  kill -s CONT "$(cat "$tmp/stop.pid")"
  wait_for stop "keys:"
  screen stop | grep -qF "scribbled" && failed "stop: not all drawn again after SIGCONT"
  T send-keys -t stop q
  wait_exit stop 0
}

# Every key a PC user presses arrives as its BIOS codes.
start keys 80 25 env PC89_FRONTEND=terminal "$key_echo"
wait_for keys "keys:" && {
  T send-keys -t keys F1 F9 F10 F12 Left Right Up Down Home End PPage NPage IC DC C-End
  T send-keys -t keys Enter Tab BSpace C-z M-x a Z 7
  wait_keys keys "(0,59) (0,67) (0,68) (0,134) (0,75) (0,77) (0,72) (0,80) (0,71) (0,79) (0,73) (0,81) (0,82) (0,83) (0,117) (13) (9) (8) (26) (0,45) (97) (90) (55)"
  # A lone Esc, told from the start of a sequence by time.
  T send-keys -t keys Escape
  wait_keys keys "(55) (27)"
  # Blink done by the front-end: the word shows and hides.
  T send-keys -t keys b
  wait_for keys "blink end"
  for _ in $(seq 40); do screen keys | grep -qE "^ +end" && break; sleep 0.05; done
  screen keys | grep -qE "^ +end" || failed "keys: the blinking word never hid"
  wait_for keys "blink end"
  # The graphics screen as cells: both one-pixel lines are there, the text as words.
  T send-keys -t keys g
  wait_for keys "Hi" && {
    row13=$(screen keys | sed -n 13p)
    [[ "$row13" == *"▄▄▄▄▄▄▄▄▄▄"* ]] || failed "graphics: the horizontal line is lost: '$row13'"
    [[ $(screen keys | grep -c "^        ▌") -ge 20 ]] || failed "graphics: the vertical line is lost"
    # A key gives back the text screen, cleared.
    T send-keys -t keys x y
    wait_keys keys "(121)"
  }
  T send-keys -t keys q
  wait_exit keys 0
}

# A description without Ctrl-End (kEND5) and with other Home and End keys.
start screenterm 80 25 env TERM=screen-256color PC89_FRONTEND=terminal "$key_echo"
wait_for screenterm "keys:" && {
  T send-keys -t screenterm F9 F10 C-End Home End Left q
  wait_keys screenterm "(0,67) (0,68) (0,117) (0,71) (0,79) (0,75) (113)"
  wait_exit screenterm 0
}

# A run-time error ends the program with its number; its report stays on the screen.
start runerror 80 25 "$pc89" --frontend terminal turtle_demos
wait_for runerror "OPCION:" && {
  T send-keys -t runerror 1 Enter
  wait_for runerror "Lado="
  T send-keys -t runerror abc Enter
  wait_exit runerror 106
  wait_for runerror "Runtime error 106 at"
}

# A crash: the terminal back, the screen left, the process dies by its signal.
start crash 80 25 env PC89_FRONTEND=terminal "$key_echo"
wait_for crash "keys:" && { T send-keys -t crash '!'; wait_exit crash 134; wait_for crash "(33)"; }

# A small terminal: a notice, the program runs on, and the screen comes after a resize.
start small 60 20 "$pc89" --frontend terminal --speed 100 marquee
wait_for small "needs a terminal of 80x25" && {
  # Wrapped between words, naming the size there is.
  screen small | grep -qE "(^| )60x20\.( |$)" || { failed "small: the notice does not name 60x20 whole:"; screen small; }
  T resize-window -t small -x 80 -y 25
  wait_for small "     N"
  T send-keys -t small Escape
  wait_exit small 0
}

# A large terminal: the PC screen in the middle, the graphics cells at
# twice the scale, and a resize down and back leaves nothing behind.
quads='▘▝▀▖▌▞▛▗▚▐▜▄▙▟█'
# box NAME: "left top right bottom" of the block glyphs on the pane (0-based).
box() {
  local l=99999 t=99999 r=-1 b=-1 row=0 line head tail
  while IFS= read -r line; do
    if [[ "$line" == *[$quads]* ]]; then
      head=${line%%[$quads]*} tail=${line##*[$quads]}
      (( ${#head} < l )) && l=${#head}
      (( ${#line} - ${#tail} - 1 > r )) && r=$(( ${#line} - ${#tail} - 1 ))
      (( row < t )) && t=$row
      b=$row
    fi
    row=$((row + 1))
  done < <(screen "$1")
  echo "$l $t $r $b"
}
# at NAME TEXT: "column row" where TEXT first shows on the pane.
at() {
  local row=0 line
  while IFS= read -r line; do
    if [[ "$line" == *"$2"* ]]; then local head=${line%%"$2"*}; echo "${#head} $row"; return; fi
    row=$((row + 1))
  done < <(screen "$1")
}
for size in 80x25 200x60; do
  start "square$size" "${size%x*}" "${size#*x}" "$pc89" --frontend terminal --mute turtle_demos
done
for size in 80x25 200x60; do
  wait_for "square$size" "OPCION:" || continue
  read -r "menu_col_$size" "menu_row_$size" <<< "$(at "square$size" "Programa que utiliza")"
  T send-keys -t "square$size" 1 Enter
  wait_for "square$size" "Lado=" && T send-keys -t "square$size" 60 Enter 90 Enter 4 Enter n
done
if [[ -n "${menu_col_80x25:-}" && -n "${menu_col_200x60:-}" ]]; then
  [[ $menu_col_200x60 -eq $((menu_col_80x25 + 60)) && $menu_row_200x60 -eq $((menu_row_80x25 + 17)) ]] ||
    failed "200x60: the menu is at $menu_col_200x60,$menu_row_200x60, not centred (80x25: $menu_col_80x25,$menu_row_80x25)"
  for _ in $(seq 60); do [[ $(box square200x60) != "99999 "* ]] && break; sleep 0.05; done
  sleep 0.5  # the square drawn to its end
  read -r l1 t1 r1 b1 <<< "$(box square80x25)"
  read -r l2 t2 r2 b2 <<< "$(box square200x60)"
  w1=$((r1 - l1 + 1)) h1=$((b1 - t1 + 1)) w2=$((r2 - l2 + 1)) h2=$((b2 - t2 + 1))
  (( w1 > 4 && 10 * w2 >= 17 * w1 && 10 * w2 <= 23 * w1 && 10 * h2 >= 17 * h1 && 10 * h2 <= 23 * h1 )) ||
    failed "200x60: the square spans ${w2}x${h2} cells, against ${w1}x${h1} at 80x25: not about twice"
  # Smaller, then back: every cell outside the picture blank.
  T resize-window -t square200x60 -x 80 -y 25
  sleep 0.5
  read -r l t r b <<< "$(box square200x60)"
  [[ "$l $t $r $b" == "$l1 $t1 $r1 $b1" ]] || failed "resized to 80x25: the square at $l $t $r $b, not $l1 $t1 $r1 $b1"
  T resize-window -t square200x60 -x 200 -y 60
  sleep 0.5
  read -r l t r b <<< "$(box square200x60)"
  [[ "$l $t $r $b" == "$l2 $t2 $r2 $b2" ]] || failed "resized back: the square at $l $t $r $b, not $l2 $t2 $r2 $b2"
  stray=$(screen square200x60 | awk 'NR <= 5 || NR > 55 || substr($0, 1, 20) ~ /[^ ]/' | grep -c '[^ ]')
  [[ $stray -eq 0 ]] || { failed "resized back: $stray margin lines hold cells"; screen square200x60; }
  # The margins in the terminal's own background, not the PC's black.
  screen square200x60 -e | sed -n '1,5p' | grep -qE $'\e\\[(4[0-7]|48;)' &&
    failed "the margins have a background colour of their own: $(screen square200x60 -e | sed -n 1p | cat -v)"
else
  failed "the menu's place was not found"
fi

# The sound device's notice never lands on the live screen: it comes once,
# after the terminal is given back.
start nosound 80 25 env SDL_AUDIODRIVER=none-here "$pc89" --frontend terminal --seed 5 fly
wait_for nosound "▙▄▄▄▄" && {
  sleep 3  # the fly has buzzed
  screen nosound | grep -q "no sound" && failed "nosound: the notice is on the live screen"
  kill -s TERM "$(cat "$tmp/nosound.pid")"
  wait_exit nosound 143
  wait_for nosound "no sound"
  [[ $(screen nosound | grep -c "no sound") -eq 1 ]] || failed "nosound: the notice is not there exactly once"
}

# SIGINT from outside ends the run as a signal does (130); Ctrl-C typed is
# Ctrl-Break (above).
start sigINT 80 25 "$pc89" --frontend terminal --speed 100 marquee
wait_for sigINT "     N" && { kill -s INT "$(cat "$tmp/sigINT.pid")"; wait_exit sigINT 130; }

# A terminal that cannot place the cursor is refused, as an unknown one is.
for term in dumb no-such-terminal; do
  start "term-$term" 80 25 sh -c 'TERM=$0 exec "$1" --frontend terminal marquee 2>"$2"' "$term" "$pc89" "$tmp/term-$term.err"
done
for term in dumb no-such-terminal; do
  for _ in $(seq 100); do [[ -f "$tmp/term-$term.exit" ]] && break; sleep 0.05; done
  [[ $(cat "$tmp/term-$term.exit" 2>/dev/null) == 2 ]] || failed "TERM=$term: exit $(cat "$tmp/term-$term.exit" 2>/dev/null), want 2"
  grep -q -- "choose the window or headless front-end with --frontend" "$tmp/term-$term.err" ||
    failed "TERM=$term: no clear message: $(cat "$tmp/term-$term.err")"
done
grep -q "cannot place the cursor" "$tmp/term-dumb.err" || failed "TERM=dumb: the message does not say why"

# No terminal: a clear refusal.
"$pc89" --frontend terminal marquee </dev/null >"$tmp/out" 2>"$tmp/err"
status=$?
[[ $status -eq 2 ]] || failed "without a terminal: exit $status, want 2"
grep -q "needs a terminal" "$tmp/err" || failed "without a terminal: no clear message: $(cat "$tmp/err")"

[[ $fail -eq 0 ]] && echo "terminal: all passed"
exit $fail
