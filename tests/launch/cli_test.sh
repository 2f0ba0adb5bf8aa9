#!/usr/bin/env bash
# The launcher as a user runs it: refusals before anything runs, exit codes,
# the version and the usage. Usage: cli_test.sh PC89 VERSION FLY
# (FLY: a plain program executable, which takes no options)
set -u
pc89="$1"
version_wanted="$2"
fly="$3"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
expect() {  # expect STATUS TEXT-IN-STDERR -- ARGS...
  local want="$1" says="$2"
  shift 3
  "$pc89" "$@" >"$tmp/out" 2>"$tmp/err"
  local got=$?
  if [[ $got -ne $want ]] || { [[ -n "$says" ]] && ! grep -qF -- "$says" "$tmp/err" "$tmp/out"; }; then
    echo "FAIL: pc89 $* -> $got (want $want, '$says'):"; cat "$tmp/err"; fail=1
  fi
}
expect 2 "unknown program 'doom'" -- --frontend headless doom
expect 2 "unknown option '--fast'" -- --fast marquee
expect 2 "unknown key <Entr>" -- --keys '<Entr>' marquee
expect 2 "no program named" -- --mute
# A slip is answered with what was meant; what is near nothing is not.
expect 2 "unknown program 'turtle': did you mean turtle_demos?" -- turtle
expect 2 "unknown program 'Fly': did you mean fly?" -- Fly
expect 2 "unknown program 'memory_veiwer': did you mean memory_viewer?" -- memory_veiwer
expect 2 "unknown option '--frnotend': did you mean --frontend?" -- --frnotend headless fly
expect 2 "unknown option '--screen-pgn': did you mean --screen-png?" -- --screen-pgn x.png fly
expect 2 "unknown key <Entr> at position 1: did you mean <Enter>?" -- --keys '<Entr>' marquee
expect 2 "unknown key <ctrl-ned> at position 3: did you mean <Ctrl-End>?" -- --keys 'ab<ctrl-ned>' marquee
expect 2 "(see pc89 --help)" -- --zz fly
expect 2 "(see pc89 --list)" -- doom
# What is refused is quoted short and harmless: control bytes escaped, at
# most 40 characters, on one line.
expect 2 "unknown program 'fl\e]2;PWN\x07y'" -- $'fl\x1b]2;PWN\x07y'
grep -q $'\x1b\|\x07' "$tmp/err" && { echo "FAIL: control bytes reached the terminal"; fail=1; }
expect 2 "unknown program '$(printf 'A%.0s' {1..40})...'" -- "$(head -c 30000 /dev/zero | tr '\0' A)"
[[ $(wc -c <"$tmp/err") -lt 120 ]] || { echo "FAIL: a long name quoted at length"; fail=1; }
expect 2 "unknown front-end 'x\e[2J': choose" -- --frontend $'x\x1b[2J' fly
# A program taken as an option's value is named as such.
expect 2 "'fly' was taken as the file of --record-keys; give the file first, as in --record-keys FILE fly" -- \
  --record-keys fly
expect 2 "'marquee' was taken as the value of --keys" -- --keys marquee
# The plain executables are told of PC89_FRONTEND, which they read, not of --frontend.
PC89_FRONTEND=window DISPLAY= WAYLAND_DISPLAY= "$fly" >"$tmp/out" 2>"$tmp/err"
got=$?
if [[ $got -ne 2 ]] || ! grep -qF "choose the terminal or headless front-end with PC89_FRONTEND" "$tmp/err" ||
  grep -qF -- "--frontend" "$tmp/err"; then
  echo "FAIL: PC89_FRONTEND=window without a display -> $got:"; cat "$tmp/err"; fail=1
fi
expect 0 "turtle_demos" -- --list
for help in --help -h; do
  expect 0 "--screen-png" -- $help
  grep -qF -- "-V, --version" "$tmp/out" || { echo "FAIL: pc89 $help does not list -V"; fail=1; }
done
for version in --version -V; do
  [[ $("$pc89" $version) == "pc89 $version_wanted" ]] || { echo "FAIL: pc89 $version: '$("$pc89" $version)'"; fail=1; }
done
# What is printed on request and cannot be written (a full disk) is said,
# with 1, never a silent 0.
for cmd in "$pc89 --help" "$pc89 --version" "$pc89 --list" "$fly --help"; do
  $cmd >/dev/full 2>"$tmp/err"
  got=$?
  [[ $got -eq 1 && "$(cat "$tmp/err")" == *": cannot write to standard output: No space left on device" ]] ||
    { echo "FAIL: $cmd > /dev/full -> $got: $(cat "$tmp/err")"; fail=1; }
done
# Bare: the usage on stderr, nothing on stdout, status 2.
"$pc89" >"$tmp/out" 2>"$tmp/err"
[[ $? -eq 2 && ! -s "$tmp/out" ]] && grep -q "^usage: pc89" "$tmp/err" || { echo "FAIL: bare pc89"; fail=1; }
expect 124 "" -- --frontend headless --max-time 10 marquee
expect 0 "" -- --frontend headless --max-time 1000000000 --keys '<wait 80><Esc>' marquee
"$pc89" --frontend headless --keys '<wait 80><Esc>' --screen-text "$tmp/s.txt" marquee
[[ $? -eq 0 ]] || { echo "FAIL: marquee with ESC did not end with 0"; fail=1; }
grep -q "NO ES UN VIRUS" <(cut -c75 "$tmp/s.txt" | tr -d '\n') || { echo "FAIL: right strip"; fail=1; }
[[ $fail -eq 0 ]] && echo "launcher: all passed"
exit $fail
