#!/usr/bin/env bash
# Key scripts from a file or standard input, as a user gives them, and the
# refusals of bad ones: one short line naming the fault, exit 2.
# Usage: keys_file_test.sh PC89
set -u
pc89="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
failed() { echo "FAIL: $*"; fail=1; }
refused() {  # refused TEXT ARGS...: exit 2, TEXT on one short line of stderr
  local says=$1; shift
  "$pc89" "$@" >/dev/null 2>"$tmp/err"
  local got=$?
  [[ $got == 2 && $(wc -l <"$tmp/err") == 1 && $(wc -c <"$tmp/err") -lt 200 ]] && grep -qF -- "$says" "$tmp/err" ||
    failed "pc89 ${*:1:3}...: exit $got, want 2 and '$says': $(head -c 300 "$tmp/err")"
}

# Standard input: the square, then Ctrl-Break, as from --keys.
printf '1\n100\n90\n4\nn<wait 1><Ctrl-Break>' | "$pc89" --keys-file - --screen-text "$tmp/a.txt" turtle_demos
[[ $? == 255 ]] || failed "--keys-file - did not end with Ctrl-Break's 255"
"$pc89" --keys $'1\n100\n90\n4\nn<wait 1><Ctrl-Break>' --screen-text "$tmp/b.txt" turtle_demos
cmp -s "$tmp/a.txt" "$tmp/b.txt" || failed "--keys-file - and --keys typed differently"

# A long script, longer than a command line may be, from a file.
yes '9' | head -c 4000000 > "$tmp/long.keys"
"$pc89" --keys-file "$tmp/long.keys" --max-time 1000000000 --screen-text "$tmp/long.txt" turtle_demos
[[ $? == 124 ]] || failed "a 4 MB script did not run to its end"

# A recording longer than the default --max-time replays to its own end;
# a --max-time given still holds.
printf '<seed 1><time-of-day 00:00:00.000000><timed>\n<wait 2>a\n<wait 5000><end signal 15>\n' > "$tmp/hours.keys"
"$pc89" --keys-file "$tmp/hours.keys" marquee
[[ $? == 143 ]] || failed "a recording of 1 h 23 min did not replay to its end"
"$pc89" --keys-file "$tmp/hours.keys" --max-time 10 marquee
[[ $? == 124 ]] || failed "--max-time did not stop a recording's replay"
# --play and its refusals.
refused "give no --keys or --keys-file" --play "$tmp/hours.keys" --keys a marquee
refused "headless, replay it with --keys-file" --play "$tmp/hours.keys" --frontend headless marquee
refused "give --play FILE too" --play-exit --frontend terminal marquee
refused "$tmp/long.keys: this is no recording" --play "$tmp/long.keys" --frontend terminal marquee

printf '\xc0\xaf<Enter>' > "$tmp/overlong.keys"
refused "overlong.keys: key script: invalid UTF-8 at byte 1" --keys-file "$tmp/overlong.keys" fly
refused "invalid UTF-8 at byte 3" --keys $'ab\xff' fly
# Refused at the first byte that is not text, not read on to the size limit.
refused "/dev/zero: key script: a NUL byte at byte 1: a key script is text" --keys-file /dev/zero fly
{ printf 'abc\xff'; cat /dev/zero; } | refused "standard input: key script: invalid UTF-8 at byte 4" --keys-file - fly
refused "unknown key <AAAAAAAAAA" --keys "<$(head -c 30000 /dev/zero | tr '\0' A)>" fly
refused "cannot read $tmp/none.keys: No such file or directory" --keys-file "$tmp/none.keys" fly
refused "--keys or --keys-file, not both" --keys a --keys-file "$tmp/long.keys" fly
refused "cannot write /nonexistent/r.keys" --frontend headless --record-keys /nonexistent/r.keys fly

[[ $fail -eq 0 ]] && echo "keys files: all passed"
exit $fail
