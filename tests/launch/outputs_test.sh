#!/usr/bin/env bash
# The outputs as a user meets them, one row per way they can fail: each a
# clear one-line message that names the file and the reason, and the exit
# status of the table in pc89 --help; the other outputs still written;
# nothing half-written, no symlink followed; a WAV valid after a signal and
# on a pipe. Usage: outputs_test.sh PC89
set -u
pc89=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
cd "$tmp" || exit 1
bad() { echo "FAIL: $*"; fail=1; }

# row STATUS MESSAGE -- ARGS...: pc89 ARGS ends with STATUS, and its stderr
# is exactly MESSAGE (one "pc89: ..." line, or nothing for "").
row() {
  local want="$1" says="$2"
  shift 3
  "$pc89" "$@" >"$tmp/out" 2>"$tmp/err"
  local got=$?
  local err
  err=$(cat "$tmp/err")
  if [[ $got -ne $want || "$err" != "$says" ]]; then
    bad "pc89 $* -> $got (want $want), said:"$'\n'"$err"$'\n'"wanted:"$'\n'"$says"
  fi
}
full="pc89: cannot write /dev/full: No space left on device"

# A full disk: named with its reason; a run that ran out (124) or ended by
# Ctrl-Break (255) then ends with 1, and the other outputs are written.
row 1 "$full" -- --keys a --max-time 1 --screen-text /dev/full --screen-attrs s.attrs marquee
[[ $(wc -l <s.attrs) -eq 25 ]] || bad "--screen-attrs not written beside a full --screen-text"
row 1 "$full" -- --keys a --max-time 1 --screen-attrs /dev/full marquee
row 1 "$full" -- --seed 1 --keys '<wait 5><Ctrl-Break>' --sound-log /dev/full --screen-text s.txt fly
grep -q '\^C' s.txt || bad "--screen-text not written beside a full --sound-log"
row 1 "$full" -- --seed 1 --keys '<wait 5><Esc>' --wav /dev/full fly
row 1 "$full"$'\n'"$full" -- --max-time 1 --screen-png /dev/full --screen-cursor /dev/full fly
row 1 "$full" -- --max-time 1 --screen-gif /dev/full marquee

# Checked before the run: refused with 2, naming the output, and nothing
# else written.
row 2 "pc89: cannot write /nonexistent/x: the folder /nonexistent does not exist" \
  -- --screen-text /nonexistent/x --screen-attrs early.attrs marquee
[[ ! -e early.attrs ]] || bad "an output was written although the run was refused"
mkdir folder
row 2 "pc89: cannot write folder: it is a folder" -- --screen-gif folder --frontend headless marquee
row 2 "pc89: cannot write s.txt/x.gif: s.txt is not a folder" -- --screen-gif s.txt/x.gif marquee

# Two outputs naming one file, however it is spelt: the second would take
# the first one's place. A stream (/dev/stdout) takes both.
echo "old" >same.txt
row 2 "pc89: --screen-text and --screen-attrs both name same.txt: give each output a file of its own" \
  -- --max-time 1 --screen-text same.txt --screen-attrs same.txt marquee
row 2 "pc89: --screen-png and --record-keys both name folder/../new.txt: give each output a file of its own" \
  -- --max-time 1 --screen-png ./new.txt --record-keys folder/../new.txt marquee
[[ "$(cat same.txt)" == old && ! -e new.txt ]] || bad "a run refused for one file named twice wrote it"
# Nor may an output, or a key script's snapshot, replace the file a run
# reads its keys from.
echo "<snap same>a" >script.keys
row 2 "pc89: --keys-file and --screen-text both name ./script.keys: give each output a file of its own" \
  -- --keys-file script.keys --screen-text ./script.keys marquee
row 2 "pc89: --screen-text and <snap same> both name same.txt: give each output a file of its own" \
  -- --keys-file script.keys --screen-text same.txt marquee
echo "<snap shot>a" >shot.txt
row 2 "pc89: --keys-file and <snap shot> both name shot.txt: give each output a file of its own" \
  -- --keys-file shot.txt marquee
[[ "$(cat same.txt)" == old && "$(cat shot.txt)" == "<snap shot>a" ]] || bad "a refused run wrote over a file it reads"
"$pc89" --max-time 1 --screen-text /dev/stdout --screen-cursor /dev/stdout marquee >both.out 2>&1
[[ $? -eq 124 && $(wc -l <both.out) -eq 26 ]] || bad "two outputs to standard output: $(tail -2 both.out)"

# Refused once the front-end starts (a window with no display): an earlier
# recording is left as it was. (Under the leak checker, what SDL's D-Bus
# library keeps at exit is not ours to count.)
echo "<seed 1>" >kept.keys
DISPLAY=:999 WAYLAND_DISPLAY= ASAN_OPTIONS=detect_leaks=0 \
  "$pc89" --frontend window --record-keys kept.keys marquee >/dev/null 2>&1
status=$?
[[ $status -eq 2 && "$(cat kept.keys)" == "<seed 1>" ]] || bad "a refused run: status $status, recording now $(cat kept.keys)"

# Given twice: refused, whichever way it is spelt.
row 2 "pc89: option --keys given twice: give it once" -- --keys AAAA --keys BBBB marquee
row 2 "pc89: option --frontend given twice: give it once" -- --frontend terminal --frontend=headless marquee

# A closed pipe is a failed output, not a kill: the other outputs are
# written. (The reader closes its end before pc89 starts.)
( while [[ ! -e closed ]]; do sleep 0.01; done
  exec "$pc89" --max-time 1 --screen-text /dev/stdout --screen-attrs piped.attrs marquee 2>pipe.err
  ) | { exec 0<&-; touch closed; sleep 1; }
status=${PIPESTATUS[0]}
[[ $status -eq 1 && "$(cat pipe.err)" == "pc89: cannot write /dev/stdout: Broken pipe" ]] ||
  bad "a closed pipe: status $status, said $(cat pipe.err)"
[[ -s piped.attrs ]] || bad "--screen-attrs not written beside a closed pipe"

# A symlink is replaced by the output, its target left alone.
echo "keep me" >target.txt
ln -s target.txt link.txt
row 124 "" -- --max-time 1 --screen-text link.txt marquee
[[ ! -L link.txt && $(wc -l <link.txt) -eq 25 && "$(cat target.txt)" == "keep me" ]] ||
  bad "the symlink was followed"

# The WAV: valid after a run-time error, after a signal, and on a pipe.
# Its header's sizes against the file's; sox reads each back.
wav_valid() {  # wav_valid FILE: the sizes say the file's length
  local size riff data
  size=$(stat -c %s "$1")
  riff=$(od -An -t u4 -j 4 -N 4 "$1" | tr -d ' ')
  data=$(od -An -t u4 -j 40 -N 4 "$1" | tr -d ' ')
  [[ $riff -eq $((size - 8)) && $data -eq $((size - 44)) ]] && sox -V1 "$1" -n 2>/dev/null
}
row 106 "" -- --keys '1<Enter>12x<Enter>' --wav error.wav turtle_demos
wav_valid error.wav || bad "the WAV after a run-time error is not valid"

# SIGTERM and SIGHUP to a headless run under way, and two SIGTERMs in a row
# (coreutils' timeout sends two: to pc89, then to its group): 128 + N, the
# outputs complete and no temporary file left.
unnamed_sizes() {  # the sizes of the unnamed files pid $1 writes in sig/, smallest first
  local fd
  for fd in /proc/"$1"/fd/*; do
    [[ $(readlink "$fd" 2>/dev/null) == "$tmp/sig/#"* ]] && stat -L -c %s "$fd" 2>/dev/null
  done | sort -n
}
for sigs in TERM HUP "TERM TERM"; do
  rm -rf sig && mkdir sig
  "$pc89" --seed 1 --max-time 36000 --wav sig/run.wav --screen-gif sig/run.gif --screen-text sig/last.txt marquee \
    2>sig/err &
  pid=$!
  # Signalled once the GIF is well under way (the silent WAV is still empty).
  for _ in $(seq 500); do
    [[ $(unnamed_sizes $pid | tail -1) -gt 20000 ]] 2>/dev/null && break
    sleep 0.01
  done
  for sig in $sigs; do kill -$sig $pid; done
  wait $pid
  status=$?
  want=$((128 + $(kill -l ${sigs%% *})))
  [[ $status -eq $want ]] || bad "SIG$sigs: status $status, want $want: $(cat sig/err)"
  wav_valid sig/run.wav || bad "the WAV after SIG$sigs is not valid"
  [[ $(tail -c 1 sig/run.gif | od -An -t x1 | tr -d ' ') == 3b ]] || bad "the GIF after SIG$sigs has no end"
  [[ $(wc -l <sig/last.txt) -eq 25 ]] || bad "--screen-text not written after SIG$sigs"
  [[ -z $(find sig -name '.*' -type f) ]] || bad "SIG$sigs left $(find sig -name '.*' -type f)"
done

# Killed outright (kill -9) while writing: the old files are as they were,
# and no temporary file is left to see.
rm -rf sig && mkdir sig && echo OLD >sig/k9.wav
"$pc89" --seed 1 --max-time 36000 --wav sig/k9.wav --screen-gif sig/k9.gif marquee 2>/dev/null &
pid=$!
for _ in $(seq 500); do
  [[ $(unnamed_sizes $pid | wc -l) -eq 2 ]] && break
  sleep 0.01
done
kill -9 $pid
wait $pid 2>/dev/null
[[ "$(cat sig/k9.wav)" == OLD && ! -e sig/k9.gif ]] || bad "kill -9 changed the outputs: $(ls -a sig)"
[[ -z $(find sig -name '.*' -type f) ]] || bad "kill -9 left $(find sig -name '.*' -type f)"

# A file size limit (ulimit -f) is a failed write like a full disk, not a
# kill by SIGXFSZ: the old file is kept and nothing half-written is left.
for out in wav screen-gif; do
  rm -rf lim && mkdir lim && echo OLD >lim/out
  (ulimit -f 4 && exec "$pc89" --seed 1 --max-time 60 --$out lim/out marquee) 2>lim/err
  status=$?
  [[ $status -eq 1 && "$(cat lim/err)" == "pc89: cannot write lim/out: File too large" ]] ||
    bad "--$out over ulimit -f: status $status, said $(cat lim/err)"
  [[ "$(cat lim/out)" == OLD && -z $(find lim -name '.*' -type f) ]] || bad "--$out over ulimit -f: $(ls -la lim)"
done

# On a pipe the header says "length unknown", and sox reads every sample
# of the same run recorded to a file.
"$pc89" --seed 3 --keys '<wait 20><Esc>' --wav /dev/stdout fly 2>/dev/null | cat >piped.wav
"$pc89" --seed 3 --keys '<wait 20><Esc>' --wav file.wav fly
[[ $(od -An -t x4 -j 40 -N 4 piped.wav | tr -d ' ') == ffffffff ]] || bad "the piped WAV's header gives a length"
sox -V1 -t wav piped.wav -t s16 piped.raw && sox -V1 file.wav -t s16 file.raw || bad "sox refused a WAV"
cmp -s piped.raw file.raw && [[ -s file.raw ]] || bad "sox read other samples from the pipe than from the file"

[[ $fail -eq 0 ]] && echo "outputs: all passed"
exit $fail
