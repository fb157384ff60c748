#!/bin/sh
# Runs every fuzz target of a fuzz build at once, each for the given number
# of seconds, starting from its seed corpus; prints each target's executions
# and coverage. Fails when a target found a crash, a hang or a leak (the
# input that did it is left in <build>/artifacts).
# Usage: run_fuzzers.sh BUILD_DIR SECONDS [TARGET...]
set -u
build=$(cd "$1" && pwd)
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
targets=${*:-$(cd "$build/fuzz" && ls ./*_fuzz | sed 's|^\./||; s|_fuzz$||')}
mkdir -p "$build/fuzz-corpus" "$build/artifacts" "$build/fuzz-logs"

for t in $targets; do
  corpus="$build/fuzz-corpus/$t"
  mkdir -p "$corpus"
  [ -d "$here/corpus/$t" ] && cp -n "$here/corpus/$t"/* "$corpus"/ 2>/dev/null
  "$build/fuzz/${t}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" "$corpus" \
    >"$build/fuzz-logs/$t.log" 2>&1 &
done
wait

status=0
printf '%-12s %12s %8s %8s %8s  %s\n' target executions cov ft corpus result
for t in $targets; do
  log="$build/fuzz-logs/$t.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | tail -1)
  cov=$(echo "$last" | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
  ft=$(echo "$last" | sed -n 's/.* ft: \([0-9]*\).*/\1/p')
  files=$(ls "$build/fuzz-corpus/$t" | wc -l)
  if grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|Test unit written' "$log"; then
    result="FAULT (see $log)"
    status=1
  else
    result=ok
  fi
  printf '%-12s %12s %8s %8s %8s  %s\n' "$t" "${runs:-?}" "${cov:-?}" "${ft:-?}" "$files" "$result"
done
exit $status
