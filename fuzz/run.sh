#!/usr/bin/env bash
# Builds the fuzz targets and runs all three side by side for SECONDS each (default 40, as in
# CI: three on two cores for 40 s cost the CI about what two for 60 s did), each on a copy of
# its seed corpus (fuzz/corpus/<target>/ stays as committed). Fails on any finding; the input
# that found it is left in build-fuzz/findings/.
#   fuzz/run.sh [SECONDS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-40}"
out="$root/build-fuzz"
targets=(ppm port_intake song)
"$root/fuzz/build.sh" "$out" "${targets[@]}"
mkdir -p "$out/findings"

# The song loader's rule: no input may take a second, and its inputs stay small.
options() {  # TARGET
  case "$1" in
    song) echo "-max_len=65536 -timeout=1 -rss_limit_mb=2048" ;;
    *) echo "-rss_limit_mb=2048" ;;
  esac
}

pids=()
for target in "${targets[@]}"; do
  work="$out/corpus-$target"
  rm -rf "$work" && mkdir -p "$work"
  # shellcheck disable=SC2046  # the options are words
  "$out/fuzz_$target" $(options "$target") -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$out/findings/$target-" "$work" "$root/fuzz/corpus/$target" >"$out/$target.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "fuzz_$target: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$out/$target.log" | grep -o '[0-9]*$') runs, no finding"
  else
    status=1
    echo "fuzz_$target: FINDING" >&2
    tail -n 60 "$out/$target.log" >&2
  fi
done
exit $status
