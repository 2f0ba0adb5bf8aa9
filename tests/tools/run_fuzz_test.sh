#!/usr/bin/env bash
# make fuzz's runner: a failing target fails the run, but every other target
# still runs to its end and each is reported.
set -u
runner="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/build/fuzz" "$tmp/seeds"
target() {  # target NAME EXIT-STATUS
  cat >"$tmp/build/fuzz/fuzz_$1" <<SH
#!/bin/sh
touch "$tmp/ran_$1"
echo "stat::number_of_executed_units: 42"
exit $2
SH
  chmod +x "$tmp/build/fuzz/fuzz_$1"
}
target alpha 0
target broken 1
target omega 0
fail=0
FUZZ_SEEDS="$tmp/seeds" FUZZ_JOBS=1 "$runner" "$tmp/build" 1 1 >"$tmp/out" 2>&1
status=$?
[[ $status -eq 1 ]] || { echo "FAIL: exit $status with a failing target"; fail=1; }
for t in alpha broken omega; do
  [[ -f "$tmp/ran_$t" ]] || { echo "FAIL: $t did not run"; fail=1; }
done
for line in "fuzz: alpha clean, 42 inputs run" "fuzz: broken FAILED (exit 1" "fuzz: omega clean, 42 inputs run" \
  "fuzz: 1 of 3 targets failed: broken"; do
  grep -qF -- "$line" "$tmp/out" || { echo "FAIL: no '$line'"; fail=1; }
done
rm -f "$tmp"/ran_*
FUZZ_SEEDS="$tmp/seeds" "$runner" "$tmp/build" 1 1 alpha omega >"$tmp/out" 2>&1 ||
  { echo "FAIL: clean targets failed"; fail=1; }
grep -qF "fuzz: all 2 targets ran clean" "$tmp/out" || { echo "FAIL: no all-clean line"; fail=1; }
[[ ! -f "$tmp/ran_broken" ]] || { echo "FAIL: a target not asked for ran"; fail=1; }
[[ $fail -eq 0 ]] || cat "$tmp/out"
[[ $fail -eq 0 ]] && echo "fuzz runner: all passed"
exit $fail
