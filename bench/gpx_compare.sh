#!/usr/bin/env bash
# The GPX figures: a generated GPX of 1,000,000 fixes through the batch command (--json),
# beside a floor that only parses the same fixes with expat and std::from_chars, and beside
# gpsbabel reading the same file; then the peak memory for a 1 % window.
#
#   bench/gpx_compare.sh BUILD_DIR [RUNS]
#
# The three programs run in turn (A B C, then C B A, ...) and each ratio is the median of
# the per-round ratios, so the load of a shared machine weighs on all of them alike.
set -euo pipefail

build=${1:?usage: bench/gpx_compare.sh BUILD_DIR [RUNS]}
runs=${2:-5}
cli="$build/src/cli/ridgel-cli"
gen="$build/bench/ridgel_gpx_bench"
for tool in "$cli" "$gen"; do
  [[ -x $tool ]] || { echo "gpx_compare.sh: $tool is not built" >&2; exit 1; }
done
[[ -x /usr/bin/time ]] || { echo "gpx_compare.sh: /usr/bin/time is missing (apt-get install time)" >&2; exit 1; }
babel=$(command -v gpsbabel || true)

logs=${RIDGEL_BENCH_LOGS:-${TMPDIR:-/tmp}/ridgel-bench-logs}
mkdir -p "$logs"
gpx="$logs/million.gpx"
[[ -s $gpx ]] || "$gen" generate "$gpx" 1000000
echo "== $gpx: $(du -m "$gpx" | cut -f1) MB"

cpu() { # user + system seconds of one command
  /usr/bin/time -f '%U %S' -o "$logs/time.txt" "$@" >/dev/null 2>"$logs/stderr.txt" \
    || { echo "gpx_compare.sh: failed: $*" >&2; cat "$logs/stderr.txt" >&2; exit 1; }
  awk '{ printf "%.3f", $1 + $2 }' "$logs/time.txt"
}

declare -a cliTimes floorTimes babelTimes floorRatios babelRatios
for ((i = 0; i < runs; i++)); do
  if ((i % 2 == 0)); then
    c=$(cpu "$cli" --zone 0 --json "$gpx"); f=$(cpu "$gen" floor "$gpx")
    b=$([[ -n $babel ]] && cpu "$babel" -i gpx -f "$gpx" -o unicsv -F /dev/null || echo 0)
  else
    b=$([[ -n $babel ]] && cpu "$babel" -i gpx -f "$gpx" -o unicsv -F /dev/null || echo 0)
    f=$(cpu "$gen" floor "$gpx"); c=$(cpu "$cli" --zone 0 --json "$gpx")
  fi
  cliTimes+=("$c"); floorTimes+=("$f"); babelTimes+=("$b")
  floorRatios+=("$(awk -v c="$c" -v f="$f" 'BEGIN { printf "%.3f", c / f }')")
  [[ $b != 0 ]] && babelRatios+=("$(awk -v c="$c" -v b="$b" 'BEGIN { printf "%.3f", c / b }')")
  echo "  round $((i + 1)): ridgel-cli ${c} s, floor ${f} s, gpsbabel ${b} s (CPU)"
done

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The 1 % window: from the first fix to the 10,000th.
/usr/bin/time -v -o "$logs/rss.txt" "$cli" --zone 0 --end "2013/09/04 10:51:48" --json "$gpx" >/dev/null
peak=$(sed -n 's/.*Maximum resident set size (kbytes): *//p' "$logs/rss.txt")

echo
echo "== Targets (medians of $runs rounds)"
fr=$(median "${floorRatios[@]}")
awk -v r="$fr" 'BEGIN { printf "  ridgel-cli --json / expat+from_chars floor   %6.3f   target <= 1.30  %s\n", r, r <= 1.3 ? "met" : "MISSED" }'
if ((${#babelRatios[@]})); then
  br=$(median "${babelRatios[@]}")
  awk -v r="$br" 'BEGIN { printf "  ridgel-cli --json / gpsbabel -o unicsv         %6.3f   target <= 0.35  %s\n", r, r <= 0.35 ? "met" : "MISSED" }'
else
  echo "  gpsbabel is not installed: no comparison"
fi
awk -v p="$peak" 'BEGIN { printf "  peak memory, 1 %% window                       %6.1f MiB target < 40    %s\n", p / 1024, p / 1024 < 40 ? "met" : "MISSED" }'
