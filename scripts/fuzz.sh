#!/usr/bin/env bash
# Longer fuzzing sessions than the suite's ten seconds: every libFuzzer target of the optimised
# build, side by side, each for the given seconds (default 600), growing its corpus in
# build/release/tests/fuzz/corpus/<target> from the seeds in tests/fuzz/seeds/<target>.
#   scripts/fuzz.sh                  all targets, ten minutes each
#   scripts/fuzz.sh 3600 http_stream one target, an hour
# A crash leaves its input in build/release/tests/fuzz/artifacts/; rerun it with
#   build/release/tests/fuzz/<target>_fuzz <that file>
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(mail_address wire_request http_stream title_settings preferences)
fi

bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target "${targets[@]/#/fuzz_}"

fuzz=build/release/tests/fuzz
mkdir -p "$fuzz/artifacts"
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$fuzz/corpus/$target"
  dict=()
  [ -f "tests/fuzz/$target.dict" ] && dict=("-dict=tests/fuzz/$target.dict")
  "$fuzz/${target}_fuzz" -max_total_time="$seconds" -print_final_stats=1 "${dict[@]}" \
    -artifact_prefix="$fuzz/artifacts/$target-" "$fuzz/corpus/$target" "tests/fuzz/seeds/$target" \
    >"$fuzz/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  if wait "${pids[$i]}"; then status=passed; else status=FAILED; failed=1; fi
  runs=$(grep -m1 '^stat::number_of_executed_units' "$fuzz/${targets[$i]}.log" | awk '{print $2}')
  echo "${targets[$i]}: $status, ${runs:-?} runs (log: $fuzz/${targets[$i]}.log)"
done
exit $failed
