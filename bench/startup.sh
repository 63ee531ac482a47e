#!/bin/bash
# Start-up of the real window against a bare Qt window with the same widgets,
# font and texts: each program is started in turn, RUNS times, on one display,
# and the median wall time (start to exit after the first paint) and the
# median peak memory (maximum resident set) of each are printed with their
# ratios.
#
#   bench/startup.sh BIN_DIR [RUNS]
#
# BIN_DIR holds orrinwick_startup_window and orrinwick_startup_baseline (a
# build with -DORRINWICK_BUILD_BENCH=ON puts them in build/bin). The display is
# a private Xvfb started here; without Xvfb both run with Qt's offscreen
# platform. The last lines are machine-readable, for bench/run:
#   startup_time_ms WINDOW BASELINE RATIO
#   startup_rss_kib WINDOW BASELINE RATIO
set -euo pipefail

bin=${1:?usage: bench/startup.sh BIN_DIR [RUNS]}
runs=${2:-15}
window=$bin/orrinwick_startup_window
baseline=$bin/orrinwick_startup_baseline
for p in "$window" "$baseline"; do
  [ -x "$p" ] || { echo "startup.sh: missing $p" >&2; exit 1; }
done
if [ ! -x /usr/bin/time ]; then
  echo "startup.sh: /usr/bin/time is missing (Debian package: time)" >&2
  exit 1
fi

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

if command -v Xvfb >/dev/null; then
  # The first display number that nobody holds.
  n=90
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -S "/tmp/.X11-unix/X$n" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
    sleep 0.05
  done
  export DISPLAY=":$n"
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY
  display="Xvfb :$n"
else
  export QT_QPA_PLATFORM=offscreen
  display="offscreen (no Xvfb)"
fi

# One start: prints "MILLISECONDS PEAK_KIB"; the widget counts go to $2.
one() {
  local prog=$1 counts=$2 t0 t1
  t0=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$work/rss" "$prog" 2>"$counts" >/dev/null
  t1=$(date +%s%N)
  echo "$(( (t1 - t0) / 1000 )) $(tail -n1 "$work/rss")" | awk '{ printf "%.2f %d\n", $1 / 1000, $2 }'
}

# A first start of each, not counted, so both find the font caches warm.
one "$window" "$work/counts.window" >/dev/null
one "$baseline" "$work/counts.baseline" >/dev/null
if ! cmp -s <(grep '^labels=' "$work/counts.window") <(grep '^labels=' "$work/counts.baseline"); then
  echo "startup.sh: the two windows differ in widgets:" >&2
  echo "  window:   $(cat "$work/counts.window")" >&2
  echo "  baseline: $(cat "$work/counts.baseline")" >&2
  exit 1
fi

: >"$work/window"
: >"$work/baseline"
for _ in $(seq "$runs"); do
  one "$window" /dev/null >>"$work/window"
  one "$baseline" /dev/null >>"$work/baseline"
done

median() {  # column $2 of file $1
  sort -n -k"$2,$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END {
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
wt=$(median "$work/window" 1); bt=$(median "$work/baseline" 1)
wm=$(median "$work/window" 2); bm=$(median "$work/baseline" 2)
rt=$(awk -v a="$wt" -v b="$bt" 'BEGIN { printf "%.3f", a / b }')
rm_=$(awk -v a="$wm" -v b="$bm" 'BEGIN { printf "%.3f", a / b }')

echo "display: $display; $runs starts of each, alternating; widgets: $(grep '^labels=' "$work/counts.window")"
printf '%-10s %12s %14s\n' "" "median ms" "median peak KiB"
printf '%-10s %12s %14s\n' window "$wt" "$wm" baseline "$bt" "$bm" ratio "$rt" "$rm_"
echo "startup_time_ms $wt $bt $rt"
echo "startup_rss_kib $wm $bm $rm_"
