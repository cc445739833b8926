#!/usr/bin/env bash
# Times Inkscape's path union against the geometry kernel's on the same input in the same run:
# the two 1,000-cubic paths and the 200 glyph-like outlines of bench/path_kernel_bench.cpp.
# The peer's time is the union run minus a run that only opens and saves the file (start-up and
# input/output), best of three each. Skips with a message when inkscape is not installed.
#
# Usage: bench/path_union_peer.sh [path to the path_kernel_bench executable]
set -euo pipefail

bench=${1:-build/bench/path_kernel_bench}

if ! command -v inkscape >/dev/null 2>&1; then
  echo "path_union_peer: inkscape is not installed; skipping the peer comparison"
  exit 0
fi
if [[ ! -x $bench ]]; then
  echo "path_union_peer: $bench not found; build the path_kernel_bench target first" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Our times (automatic method), and the inputs written as SVG.
FENWA_BENCH_WRITE_SVG=$work "$bench" --benchmark_filter='BM_Union.*/0$' \
  --benchmark_format=csv >"$work/ours.csv" 2>/dev/null

ours_ms() {
  # CSV columns: name,iterations,real_time,cpu_time,time_unit,...
  awk -F, -v name="\"$1\"" '$1 == name { t = $3; u = $5;
    gsub(/"/, "", u);
    if (u == "ns") t /= 1e6; else if (u == "us") t /= 1e3; else if (u == "s") t *= 1e3;
    printf "%.1f", t }' "$work/ours.csv"
}

best_ms() {
  local best=""
  for _ in 1 2 3; do
    local start end ms
    start=$(date +%s%N)
    inkscape "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    ms=$(((end - start) / 1000000))
    if [[ -z $best || $ms -lt $best ]]; then best=$ms; fi
  done
  echo "$best"
}

printf '%-18s %12s %12s %8s\n' input "fenwa ms" "inkscape ms" ratio
for case in "two-cubic-paths:BM_UnionTwoCubicPaths/0" "glyphs:BM_UnionGlyphs/0"; do
  input=${case%%:*}
  name=${case#*:}
  svg=$work/$input.svg
  base=$(best_ms --actions="select-all:all;export-filename:$work/base.svg;export-plain-svg;export-do" "$svg")
  union=$(best_ms --actions="select-all:all;path-union;export-filename:$work/union.svg;export-plain-svg;export-do" "$svg")
  peer=$((union - base))
  if ((peer < 1)); then peer=1; fi
  ours=$(ours_ms "$name")
  ratio=$(awk -v a="$peer" -v b="$ours" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }')
  printf '%-18s %12s %12s %8s\n' "$input" "$ours" "$peer" "$ratio"
done
echo "ratio: inkscape time / fenwa time (above 1: fenwa is faster)"
