#!/usr/bin/env bash
# Runs every libFuzzer target for a while on a copy of its seed corpus.
#
#   tests/fuzz/run.sh BUILD_DIR SECONDS
#
# BUILD_DIR is a clang build with -DRIDGEL_FUZZ=ON. Each target first replays its saved
# regression inputs, then fuzzes for SECONDS (max_total_time) with a 2 GiB memory limit.
# Crashing inputs are kept in BUILD_DIR/fuzz-artifacts/<target>/; copy one into
# tests/fuzz/regressions/<target>/ once its fault is understood. Fails if any target fails.
set -uo pipefail

build=${1:?usage: tests/fuzz/run.sh BUILD_DIR SECONDS}
seconds=${2:?usage: tests/fuzz/run.sh BUILD_DIR SECONDS}
here=$(cd "$(dirname "$0")" && pwd)
targets=(track_open profile_scanner chart png_writer fit_reader)

work=$(mktemp -d "${TMPDIR:-/tmp}/ridgel-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

failed=()
for target in "${targets[@]}"; do
  exe="$build/tests/fuzz/fuzz_$target"
  if [[ ! -x $exe ]]; then
    echo "run.sh: $exe is not built" >&2
    failed+=("$target")
    continue
  fi
  artifacts="$build/fuzz-artifacts/$target"
  mkdir -p "$artifacts" "$work/$target"
  cp -r "$here/corpus/$target/." "$work/$target/" 2>/dev/null || true

  regressions=("$here/regressions/$target"/*)
  if [[ -e ${regressions[0]} ]]; then
    echo "== $target: replaying ${#regressions[@]} regression input(s)"
    if ! "$exe" -runs=0 "${regressions[@]}" >"$work/$target.replay.log" 2>&1; then
      tail -n 30 "$work/$target.replay.log"
      failed+=("$target (regressions)")
      continue
    fi
  fi

  echo "== $target: fuzzing for $seconds s"
  "$exe" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=60 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$work/$target" >"$work/$target.log" 2>&1
  status=$?
  # The last status line carries the executions and the coverage (cov) and features (ft).
  grep -E '^#[0-9]+' "$work/$target.log" | tail -n 1
  grep -E '^stat::number_of_executed_units' "$work/$target.log"
  if [[ $status -ne 0 ]]; then
    tail -n 40 "$work/$target.log"
    echo "run.sh: $target failed; its input is in $artifacts" >&2
    failed+=("$target")
  fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "run.sh: failed: ${failed[*]}" >&2
  exit 1
fi
echo "run.sh: every target ran $seconds s without a failure"
