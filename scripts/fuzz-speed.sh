#!/usr/bin/env bash
# Measures how fast each fuzz target runs: every target of the fuzz build for
# SECONDS (default 60) on one core, started from its seed corpus (copied, so
# that the committed corpus is not added to). Prints, per target, the runs, the
# wall time, the CPU time and executions per CPU second; the last figure does
# not depend on what else the machine is doing.
#
#   scripts/fuzz-speed.sh [BUILD_DIR] [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/fuzz}
seconds=${2:-60}
shift $(( $# > 2 ? 2 : $# )) || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/*_fuzz.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-22s %12s %8s %8s %12s\n' target runs wall_s cpu_s runs/cpu_s
for t in "${targets[@]}"; do
  name=${t%_fuzz}
  mkdir -p "$work/$name"
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  dict=()
  [ -f "fuzz/$name.dict" ] && dict=("-dict=fuzz/$name.dict")
  log="$work/$name.log"
  /usr/bin/time -f '%e %U %S' -o "$work/$name.time" \
    "$build/fuzz/$t" "$work/$name" "${seeds[@]}" "${dict[@]}" -max_total_time="$seconds" \
    -rss_limit_mb=4096 -artifact_prefix="$work/$name-" >"$log" 2>&1 || true
  runs=$(grep -o 'Done [0-9]* runs' "$log" | awk '{print $2}' | tail -1 || true)
  if [ -z "$runs" ]; then
    # Stopped early (a crash): the runs it reached, and the reason.
    runs=$(grep -o '^#[0-9]*' "$log" | tr -d '#' | tail -1 || true)
    echo "$t stopped: $(grep -m1 -E 'ERROR|SUMMARY' "$log" || true)" >&2
  fi
  read -r wall user sys < <(tail -1 "$work/$name.time")
  cpu=$(echo "$user + $sys" | bc -l)
  rate=$(echo "${runs:-0} / ($cpu + 0.001)" | bc -l)
  printf '%-22s %12s %8.1f %8.1f %12.0f\n' "$t" "${runs:-?}" "$wall" "$cpu" "$rate"
done
