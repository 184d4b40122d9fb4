#!/usr/bin/env bash
# Many logs in one run of the batch command: 100 one-day logs with --png --text in one
# process (--jobs 1, --jobs 2) against 100 separate runs and against two independent
# processes side by side, and the peak memory of the largest logs.
#
#   bench/batch.sh BUILD_DIR [ROUNDS]
#
# Every round runs the four workloads in turn, the order reversed on every other round
# (A B C D, D C B A, ...), so that all of them meet the same disturbances of a shared
# machine; the figures are the medians of the per-round ratios. Needs GNU time
# (/usr/bin/time). The logs come from ridgel_bench (RIDGEL_BENCH_LOGS or a temporary folder).
set -euo pipefail

build=${1:?usage: bench/batch.sh BUILD_DIR [ROUNDS]}
rounds=${2:-4}
bench="$build/bench/ridgel_bench"
cli="$build/src/cli/ridgel-cli"
for tool in "$bench" "$cli"; do
  [[ -x $tool ]] || { echo "batch.sh: $tool is not built" >&2; exit 1; }
done
[[ -x /usr/bin/time ]] || { echo "batch.sh: /usr/bin/time is missing (apt-get install time)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/ridgel-batch.XXXXXX")
trap 'rm -rf "$work"' EXIT

declare -A logs
while IFS=$'\t' read -r name fixes path; do
  logs[$name]=$path
done < <("$bench" --list-logs 2>/dev/null)
for name in day-35n million-35n tenmillion-35n; do
  [[ -n ${logs[$name]:-} ]] || { echo "batch.sh: ridgel_bench lists no log $name" >&2; exit 1; }
done

# 100 one-day logs (86,400 fixes each): hard links to the day log, in two folders of 50
# for the two-process ceiling and all together for the rest.
mkdir -p "$work/all" "$work/half1" "$work/half2" "$work/out"
for i in $(seq -w 1 100); do
  half=half1; (( 10#$i > 50 )) && half=half2
  ln "${logs[day-35n]}" "$work/$half/day$i.trl"
  ln "$work/$half/day$i.trl" "$work/all/day$i.trl"
done

out="$work/out"
separate() {
  for log in "$work"/all/*.trl; do
    local stem=${log##*/}; stem=${stem%.trl}
    "$cli" --zone 0 --png "$out/$stem.png" --text "$out/$stem.txt" "$log" >/dev/null
  done
}
batch() { "$cli" --zone 0 --quiet --jobs "$1" --png "$out/{stem}.png" --text "$out/{stem}.txt" "$work/all" >/dev/null; }
jobs1() { batch 1; }
jobs2() { batch 2; }
# Two single-job processes side by side, 50 logs each: what two cores of this machine give
# to two programs that share nothing.
ceiling() {
  "$cli" --zone 0 --quiet --jobs 1 --png "$out/{stem}.png" --text "$out/{stem}.txt" "$work/half1" >/dev/null &
  local first=$!
  "$cli" --zone 0 --quiet --jobs 1 --png "$out/{stem}.png" --text "$out/{stem}.txt" "$work/half2" >/dev/null
  wait "$first"
}
seconds() { local start=$EPOCHREALTIME; "$@"; awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.4f", b - a }'; }

echo "== 100 one-day logs, --png --text, $rounds rounds (seconds)"
printf '  %-6s %10s %10s %10s %10s\n' round separate jobs1 jobs2 ceiling
declare -a rSeparate rJobs2 rCeiling
workloads=(separate jobs1 jobs2 ceiling)
for (( r = 0; r < rounds; r++ )); do
  declare -A t=()
  order=("${workloads[@]}")
  (( r % 2 == 1 )) && order=(ceiling jobs2 jobs1 separate)
  for w in "${order[@]}"; do t[$w]=$(seconds "$w"); done
  printf '  %-6s %10s %10s %10s %10s\n' "$r" "${t[separate]}" "${t[jobs1]}" "${t[jobs2]}" "${t[ceiling]}"
  rSeparate+=("$(awk -v a="${t[jobs1]}" -v b="${t[separate]}" 'BEGIN { print a / b }')")
  rJobs2+=("$(awk -v a="${t[jobs1]}" -v b="${t[jobs2]}" 'BEGIN { print a / b }')")
  rCeiling+=("$(awk -v a="${t[jobs1]}" -v b="${t[ceiling]}" 'BEGIN { print a / b }')")
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
mSeparate=$(median "${rSeparate[@]}")
mJobs2=$(median "${rJobs2[@]}")
mCeiling=$(median "${rCeiling[@]}")

echo
echo "== Peak memory (/usr/bin/time -v), full window"
peak() {
  /usr/bin/time -v -o "$work/time.txt" "$cli" "$@" >/dev/null
  sed -n 's/.*Maximum resident set size (kbytes): *//p' "$work/time.txt" | awk '{ printf "%.1f", $1 / 1024 }'
}
peakTen=$(peak --zone 0 --text "$out/ten.txt" "${logs[tenmillion-35n]}")
peakMillion=$(peak --zone 0 --png "$out/million.png" --text "$out/million.txt" "${logs[million-35n]}")
printf '  %-40s %8s MiB\n' "tenmillion-35n --text" "$peakTen" "million-35n --png --text" "$peakMillion"

echo
echo "== --text on million-35n, the whole command ($rounds runs, fastest)"
best=
for (( r = 0; r < rounds; r++ )); do
  s=$(seconds "$cli" --zone 0 --text "$out/million.txt" "${logs[million-35n]}")
  best=$(awk -v a="${best:-$s}" -v b="$s" 'BEGIN { print (b < a) ? b : a }')
done
printf '  %.1f ms (ridgel_bench sets the in-process export beside the floor loop)\n' "$(awk -v s="$best" 'BEGIN { print s * 1000 }')"

echo
echo "== Targets"
awk -v s="$mSeparate" -v j="$mJobs2" -v c="$mCeiling" -v ten="$peakTen" -v mil="$peakMillion" 'BEGIN {
  printf "  --jobs 1 / 100 separate runs             %6.3f     target <= 0.60  %s\n", s, s <= 0.6 ? "met" : "MISSED"
  printf "  speed-up --jobs 2 over --jobs 1          %6.3f     target >= 1.50 or the ceiling  %s\n", j,
    (j >= 1.5 || j >= 0.95 * c) ? "met" : "MISSED"
  printf "  speed-up of two processes side by side   %6.3f     (the ceiling on this machine)\n", c
  printf "  peak memory, tenmillion-35n --text       %6.1f MiB target <= 200  %s\n", ten, ten <= 200 ? "met" : "MISSED"
  printf "  peak memory, million-35n --png --text    %6.1f MiB target <= 45   %s\n", mil, mil <= 45 ? "met" : "MISSED"
}'
