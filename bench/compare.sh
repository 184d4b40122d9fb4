#!/usr/bin/env bash
# Times the whole batch command on the generated logs and prints its peak memory, beside
# the benchmarks of its parts.
#
#   bench/compare.sh BUILD_DIR
#
# Needs hyperfine and GNU time (/usr/bin/time). BUILD_DIR holds bench/ridgel_bench and
# src/cli/ridgel-cli from a Release build with -DRIDGEL_BENCHMARKS=ON. The logs are the
# ones ridgel_bench generates (RIDGEL_BENCH_LOGS or a temporary folder). A missed target
# is printed as MISSED; the script fails only when something cannot run.
set -euo pipefail

build=${1:?usage: bench/compare.sh BUILD_DIR}
bench="$build/bench/ridgel_bench"
cli="$build/src/cli/ridgel-cli"
for tool in "$bench" "$cli"; do
  [[ -x $tool ]] || { echo "compare.sh: $tool is not built" >&2; exit 1; }
done
command -v hyperfine >/dev/null || { echo "compare.sh: hyperfine is missing (apt-get install hyperfine)" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "compare.sh: /usr/bin/time is missing (apt-get install time)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/ridgel-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT

declare -A logs
while IFS=$'\t' read -r name fixes path; do
  logs[$name]=$path
done < <("$bench" --list-logs 2>/dev/null)
for name in day-35n million-35n tenmillion-35n; do
  [[ -n ${logs[$name]:-} ]] || { echo "compare.sh: ridgel_bench lists no log $name" >&2; exit 1; }
done

# The window over the first 1 % of the ten-million-fix log ends at the time of its
# 100,000th record (records are 16 bytes; the time is the little-endian word at 0).
tenmillion=${logs[tenmillion-35n]}
endTime=$(od -An -tu4 -j $(( (100000 - 1) * 16 )) -N4 "$tenmillion" | tr -d ' ')
endText=$(date -u -d "@$endTime" '+%Y/%m/%d %H:%M:%S')

# Each case: a label, then the batch command's arguments after the outputs. Zone 0, so
# the --end text is UTC.
cases=(
  "day-35n|--zone 0 ${logs[day-35n]}"
  "million-35n|--zone 0 ${logs[million-35n]}"
  "tenmillion-35n|--zone 0 $tenmillion"
  "tenmillion-35n, first 1 %|--zone 0 --end END $tenmillion"
)
commandFor() {
  local args=${1#*|}
  local quoted=
  for word in $args; do
    if [[ $word == END ]]; then quoted+=" '$endText'"; else quoted+=" '$word'"; fi
  done
  echo "'$cli' --png '$work/out.png' --text '$work/out.txt'$quoted"
}

echo "== The parts, benchmarked in this run (ridgel_bench)"
"$bench" --benchmark_filter='^(build|chart|png|text)/day-35n/' --summary="$work/summary.txt" \
  >"$work/parts.txt" 2>/dev/null || { cat "$work/parts.txt"; echo "compare.sh: ridgel_bench failed" >&2; exit 1; }
grep -E '_min |build \+ chart' "$work/parts.txt" | sed 's/^/  /'
partsSeconds=$(sed -n 's/^parts_seconds\.day-35n=//p' "$work/summary.txt")
[[ -n $partsSeconds ]] || { echo "compare.sh: no sum of the parts in the summary" >&2; exit 1; }

echo
echo "== The whole batch command (hyperfine, then /usr/bin/time -v for the peak memory)"
printf '  %-28s %12s %12s %14s\n' "log" "mean" "stddev" "peak memory"
declare -A means peaks
for entry in "${cases[@]}"; do
  label=${entry%%|*}
  command=$(commandFor "$entry")
  # One run first: it must succeed, or the timings would time a refusal.
  if ! eval "/usr/bin/time -v -o '$work/time.txt' $command" >/dev/null 2>"$work/stderr.txt"; then
    echo "compare.sh: the batch command failed on $label:" >&2
    cat "$work/stderr.txt" >&2
    exit 1
  fi
  peakKiB=$(sed -n 's/.*Maximum resident set size (kbytes): *//p' "$work/time.txt")
  runs=10
  [[ $label == tenmillion-35n ]] && runs=3
  hyperfine --style none --warmup 1 --runs "$runs" --export-csv "$work/hyperfine.csv" "$command" >/dev/null 2>&1 \
    || { echo "compare.sh: hyperfine failed on $label" >&2; exit 1; }
  IFS=, read -r _ mean stddev _ < <(sed -n 2p "$work/hyperfine.csv")
  means[$label]=$mean
  peaks[$label]=$peakKiB
  awk -v l="$label" -v m="$mean" -v s="$stddev" -v p="$peakKiB" \
    'BEGIN { printf "  %-28s %9.1f ms %9.1f ms %10.1f MiB\n", l, m * 1000, s * 1000, p / 1024 }'
done

echo
echo "== Targets"
awk -v whole="${means[day-35n]}" -v parts="$partsSeconds" -v peak="${peaks[tenmillion-35n, first 1 %]}" 'BEGIN {
  ratio = whole / parts
  printf "  batch command / (build + chart + png + text), day-35n  %6.3f     target <= 1.30  %s\n",
    ratio, ratio <= 1.3 ? "met" : "MISSED"
  mib = peak / 1024
  printf "  peak memory, tenmillion-35n, first 1 %%                 %6.1f MiB target < 60    %s\n",
    mib, mib < 60 ? "met" : "MISSED"
}'
