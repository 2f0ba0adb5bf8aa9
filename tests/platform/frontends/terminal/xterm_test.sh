#!/usr/bin/env bash
# The terminal front-end in a real xterm (under Xvfb): in a window of about
# 1600x1000 pixels with sixel (-ti vt340) the rat's maze shows as pixels in
# the CGA's colours; with TERM=xterm, whose description has neither palette
# changes nor more than eight colours, the menu is still the CGA's exact
# brown on blue; and after the end the user's cursor style and colours are
# what they were. Usage: xterm_test.sh PC89
set -u
pc89=$(realpath "$1")
for tool in Xvfb xterm xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "xterm test skipped: $tool is missing"; exit 77; }
done
export LANG=C.UTF-8 LC_ALL=C.UTF-8
tmp=$(mktemp -d)
xvfb_pid= xterm_pid=
cleanup() {
  [[ -n "$xterm_pid" ]] && kill "$xterm_pid" 2>/dev/null
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
fail=0
failed() { echo "FAIL: $*"; fail=1; }

Xvfb -displayfd 3 -screen 0 1920x1200x24 -noreset -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do [[ -s "$tmp/display" ]] && break; sleep 0.1; done
[[ -s "$tmp/display" ]] || { echo "FAIL: Xvfb did not start: $(cat "$tmp/xvfb.log")"; exit 1; }
export DISPLAY=":$(head -1 "$tmp/display")"
source "$(dirname "$0")/../../../support/x_window.sh"

# Inside the xterm: the user's own cursor style (steady underline) and
# colours, the run, then what the terminal says it has now.
cat > "$tmp/run.sh" <<'RUN'
out="$1"; shift
printf '\e[4 q\e]4;3;rgb:12/34/56\e\\\e]4;4;rgb:20/40/60\e\\\e]4;130;rgb:01/02/03\e\\'
"$@"
echo $? > "$out.exit"
stty -icanon -echo
printf '\eP$q q\e\\\e]4;3;?\e\\\e]4;4;?\e\\\e]4;130;?\e\\\e[c'
reply=
while IFS= read -r -s -n1 -t 3 ch; do
  reply+=$ch
  [[ "$reply" == *$'\e[?'*c ]] && break
done
printf '%s' "$reply" > "$out.after"
sleep 600
RUN
# run NAME XTERM-OPTIONS... -- PC89-OPTIONS...: starts the xterm; sets $win.
run() {
  local name="$1"; shift
  local xopts=()
  while [[ "$1" != "--" ]]; do xopts+=("$1"); shift; done
  shift
  xterm "${xopts[@]}" -T "pc89-xterm-$name" -fa Monospace -fs 10 \
    -e bash "$tmp/run.sh" "$tmp/$name" "$pc89" --frontend terminal --mute "$@" &
  xterm_pid=$!
  await_window_title "pc89-xterm-$name" "pc89-xterm-$name" || { failed "$name: no xterm window"; return 1; }
  xdotool windowfocus --sync "$win" 2>/dev/null
}
# colours NAME: the window's colours, most used first, as "count rrggbb".
colours() {
  import -window "$win" "$tmp/$1.png" 2>/dev/null &&
    convert "$tmp/$1.png" -format %c histogram:info:- | sed -E 's/^ *([0-9]+):.*#([0-9A-F]{6}).*/\1 \2/' | sort -rn
}
# Whether `count colour` lines hold `colour` near RRGGBB (sixel colours are
# whole percentages in xterm: AA comes out as AA or AB) at least N times.
has_colour() {  # has_colour FILE RRGGBB N
  awk -v want="$2" -v n="$3" '
    function d(a, b) { return a > b ? a - b : b - a }
    function byte(s, i) { return 16 * (index("0123456789ABCDEF", substr(s, 2 * i + 1, 1)) - 1) + index("0123456789ABCDEF", substr(s, 2 * i + 2, 1)) - 1 }
    { for (i = 0; i < 3; i++)
        if (d(byte($2, i), byte(want, i)) > 1) next
      total += $1 }
    END { exit !(total >= n) }' "$1"
}
# given_back NAME STATUS: the run ended with STATUS, and the cursor style
# and the three colours are as they were set.
given_back() {
  for _ in $(seq 100); do [[ -s "$tmp/$1.after" ]] && break; sleep 0.05; done
  [[ $(cat "$tmp/$1.exit" 2>/dev/null) == "$2" ]] || failed "$1: exit $(cat "$tmp/$1.exit" 2>/dev/null), want $2"
  local after; after=$(cat -v "$tmp/$1.after" 2>/dev/null)
  for want in '^[P1$r4 q' '^[]4;3;rgb:1212/3434/5656' '^[]4;4;rgb:2020/4040/6060' '^[]4;130;rgb:0101/0202/0303'; do
    [[ "$after" == *"$want"* ]] || failed "$1: after the end the terminal does not say '$want': $after"
  done
}

# Sixel in a large window: the maze as pixels, walls and ball in the CGA's
# green and red (xterm takes at most 1000x1000 of them).
if run sixel -ti vt340 -geometry 160x50 -- --seed 6 turtle_demos; then
  sleep 1
  xdotool type 3
  xdotool key Return
  shown=
  for _ in $(seq 50); do
    colours sixel > "$tmp/sixel.colours"
    has_colour "$tmp/sixel.colours" 00AA00 20000 && has_colour "$tmp/sixel.colours" AA0000 2000 && { shown=1; break; }
    sleep 0.2
  done
  [[ -n "$shown" ]] || { failed "sixel: the maze does not show in the CGA's colours:"; head -5 "$tmp/sixel.colours"; }
  # The rat takes no key while it searches: Ctrl-Break ends the run.
  xdotool key ctrl+c
  given_back sixel 255
  kill "$xterm_pid" 2>/dev/null
  xterm_pid=
fi

# TERM=xterm: eight colours in its description, no palette changes; the
# palette answers show it takes them.
if run menu -tn xterm -geometry 100x30 -- turtle_demos; then
  shown=
  for _ in $(seq 50); do
    colours menu > "$tmp/menu.colours"
    grep -q " 0000AA$" "$tmp/menu.colours" && grep -q " AA5500$" "$tmp/menu.colours" && { shown=1; break; }
    sleep 0.2
  done
  [[ -n "$shown" ]] || { failed "TERM=xterm: the menu is not CGA brown (AA5500) on blue (0000AA):"; head -5 "$tmp/menu.colours"; }
  xdotool type 4
  xdotool key Return
  given_back menu 0
fi

[[ $fail -eq 0 ]] && echo "xterm: all passed"
exit $fail
