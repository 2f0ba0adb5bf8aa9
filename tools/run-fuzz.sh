#!/usr/bin/env bash
# Runs libFuzzer targets side by side, every one to its end even when another
# fails, and reports each. Usage: tools/run-fuzz.sh FUZZ_DIR SECONDS TIMEOUT [TARGET...]
# With no target, every fuzz_* executable in FUZZ_DIR/fuzz runs. FUZZ_JOBS
# caps how many run at once (default: all); FUZZ_SEEDS is the folder of seed
# corpora (default: fuzz/corpus). Exit 1 if any failed.
set -uo pipefail
dir=$1 seconds=$2 timeout=$3
shift 3
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for exe in "$dir"/fuzz/fuzz_*; do
    [[ -f "$exe" && -x "$exe" ]] && targets+=("${exe##*/fuzz_}")
  done
fi
if [[ ${#targets[@]} -eq 0 ]]; then
  echo "fuzz: no targets in $dir/fuzz (build them with make fuzz-build)" >&2
  exit 1
fi
jobs=${FUZZ_JOBS:-${#targets[@]}}
seeds=$(cd "${FUZZ_SEEDS:-$(dirname "$0")/../fuzz/corpus}" 2>/dev/null && pwd) ||
  { echo "fuzz: no seed folder ${FUZZ_SEEDS:-fuzz/corpus}" >&2; exit 1; }
mkdir -p "$dir/artifacts"

dir=$(cd "$dir" && pwd)
run() {
  local t=$1
  mkdir -p "$dir/corpus/$t" "$seeds/$t" "$dir/scratch/$t"
  # In a folder of its own: the files a target's runs write land there.
  cd "$dir/scratch/$t" || return
  "$dir/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$dir/artifacts/$t-" \
    "$dir/corpus/$t" "$seeds/$t" >"$dir/$t.log" 2>&1
  echo $? >"$dir/$t.status"
}

echo "fuzz: ${targets[*]} for $seconds s each, $jobs at a time"
running=0
for t in "${targets[@]}"; do
  rm -f "$dir/$t.status"
  run "$t" &
  running=$((running + 1))
  if [[ $running -ge $jobs ]]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

failed=()
for t in "${targets[@]}"; do
  status=$(cat "$dir/$t.status" 2>/dev/null || echo "no status")
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/$t.log" 2>/dev/null | tail -1)
  if [[ "$status" == 0 ]]; then
    echo "fuzz: $t clean, ${runs:-?} inputs run"
  else
    tail -30 "$dir/$t.log" 2>/dev/null
    echo "fuzz: $t FAILED (exit $status; log: $dir/$t.log)"
    failed+=("$t")
  fi
done
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz: ${#failed[@]} of ${#targets[@]} targets failed: ${failed[*]}"
  exit 1
fi
echo "fuzz: all ${#targets[@]} targets ran clean"
