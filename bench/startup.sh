#!/bin/bash
# Start-up of the real window against a bare Qt window with the same widgets,
# font and texts, and of the real window on a settings file of 10 MiB: in
# each of RUNS rounds the three are started one after another on one display. For each
# start it takes the wall time to exit after the first paint, the time until
# the window was mapped (exposed) on the display, and the peak memory
# (maximum resident set). It prints the medians, and the medians of the
# ratios within each round, where a change of the machine's load between
# rounds cancels out.
#
#   bench/startup.sh BIN_DIR [RUNS]     (300 rounds unless told)
#
# Before the counted rounds come STARTUP_WARMUP rounds (2) that are not
# counted; the order of the three runs through all six orders (a whole
# number of times for a RUNS that six divides). STARTUP_CPUS
# pins the display and all three programs alike to a set of CPUs.
#
# BIN_DIR holds orrinwick_startup_window and orrinwick_startup_baseline (a
# build with -DORRINWICK_BUILD_BENCH=ON puts them in build/bin). The display is
# a private Xvfb started here; without Xvfb both run with Qt's offscreen
# platform. The last lines are machine-readable, for bench/run:
#   startup_time_ms WINDOW BASELINE RATIO   (medians of each, their ratio)
#   startup_rss_kib WINDOW BASELINE RATIO
#   startup_map_ms WINDOW BASELINE PAIRED_RATIO   (median of the round ratios)
#   startup_peak_kib WINDOW BASELINE PAIRED_RATIO
#   startup_big_map_ms BIG WINDOW PAIRED_RATIO   (10 MiB settings / the sample)
#   startup_big_peak_kib BIG WINDOW PAIRED_RATIO
#   startup_map_spread Q1 Q3   (and _peak_, _big_map_, _big_peak_: the
#                               quartiles of the round ratios)
#   startup_libraries WINDOW BASELINE ONLY_WINDOW ONLY_BASELINE   (how many
#       shared libraries each had loaded by its first paint, and how many
#       only one of them had; the names follow on startup_libraries_only)
set -euo pipefail

bin=${1:?usage: bench/startup.sh BIN_DIR [RUNS]}
runs=${2:-300}
warmup=${STARTUP_WARMUP:-2}
# STARTUP_CPUS=4-7 runs the display and every start on those CPUs only
# (taskset), the same for all three programs.
cpus=${STARTUP_CPUS:-}
pin=()
if [ -n "$cpus" ]; then pin=(taskset -c "$cpus"); fi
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
  "${pin[@]}" Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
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

# No session bus: without one, Qt's D-Bus thread forks and searches PATH for
# dbus-launch at a moment that varies from start to start, and the fork makes
# the main thread's next writes to memory copy-on-write faults. A bus address
# that cannot be reached fails at once, alike for all three programs.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"

# The sample settings with 10 MiB of keys after the class table.
big=$work/big.ini
{
  cat "$bin/orrinwick.ini"
  echo "[Junk]"
  awk 'BEGIN { v = sprintf("%40s", ""); gsub(/ /, "v", v)
               for (i = 0; n < 10 * 1024 * 1024; i++) { l = "Key" i "=" v; print l; n += length(l) + 1 } }'
} >"$big"

# One start: prints "MILLISECONDS PEAK_KIB MAP_MILLISECONDS"; the widget
# counts go to $2, the rest of the command line to the program.
one() {
  local prog=$1 counts=$2 t0 t1
  shift 2
  t0=$(date +%s%N)
  "${pin[@]}" /usr/bin/time -f '%M' -o "$work/rss" "$prog" "$@" 2>"$work/err" >/dev/null
  t1=$(date +%s%N)
  cp "$work/err" "$counts"
  local mapped
  mapped=$(sed -n 's/^mapped_ns=//p' "$work/err")
  awk -v t0="$t0" -v t1="$t1" -v m="$mapped" -v rss="$(tail -n1 "$work/rss")" \
    'BEGIN { printf "%.2f %d %.2f\n", (t1 - t0) / 1e6, rss, (m - t0) / 1e6 }'
}

# Warm-up rounds, not counted, so that every program finds the font caches,
# its own pages and the settings file in memory.
for _ in $(seq "$warmup"); do
  one "$window" "$work/counts.window" >/dev/null
  one "$window" /dev/null "$big" >/dev/null
  one "$baseline" "$work/counts.baseline" >/dev/null
done
# The shared libraries each had loaded at its first paint, one a line.
libraries() { grep '^libraries=' "$1" | sed 's/^libraries=//' | tr ' ' '\n' | sed '/^$/d' | sort -u; }
libraries "$work/counts.window" >"$work/libs.window"
libraries "$work/counts.baseline" >"$work/libs.baseline"
if ! cmp -s <(grep '^labels=' "$work/counts.window") <(grep '^labels=' "$work/counts.baseline"); then
  echo "startup.sh: the two windows differ in widgets:" >&2
  echo "  window:   $(cat "$work/counts.window")" >&2
  echo "  baseline: $(cat "$work/counts.baseline")" >&2
  exit 1
fi

: >"$work/window"
: >"$work/baseline"
: >"$work/big"
: >"$work/pairs"
# The six orders of the three, taken in turn. In this sequence each program
# starts first, second and third twice in six rounds, and follows each of the
# three (itself included) twice. A start's time depends a little on the start
# before it: with three orders in turn the window never followed the start on
# 10 MiB while the baseline mostly did, and the window's paired ratio came out
# about 0.03 higher than it does now.
orders=(wgb bwg gwb bgw wbg gbw)
for r in $(seq "$runs"); do
  order=${orders[$(((r - 1) % 6))]}
  for ((i = 0; i < 3; i++)); do
    case ${order:i:1} in
      w) w=$(one "$window" /dev/null) ;;
      g) g=$(one "$window" /dev/null "$big") ;;
      b) b=$(one "$baseline" /dev/null) ;;
    esac
  done
  echo "$w" >>"$work/window"
  echo "$g" >>"$work/big"
  echo "$b" >>"$work/baseline"
  # map and peak of window / baseline, then of big / window, in this round
  echo "$w $b $g" | awk '{ printf "%.4f %.4f %.4f %.4f\n", $3 / $6, $2 / $5, $9 / $3, $8 / $2 }' >>"$work/pairs"
done

median() {  # column $2 of file $1
  sort -n -k"$2,$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END {
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
quartiles() {  # "Q1 Q3" of column $2 of file $1 (the middle half of the values)
  sort -n -k"$2,$2" "$1" | awk -v c="$2" '{ v[NR] = $c }
    function at(q,  h, i) { h = (NR - 1) * q + 1; i = int(h); return v[i] + (h - i) * (v[i + 1] - v[i]) }
    END { printf "%.4f %.4f\n", at(0.25), at(0.75) }'
}
wt=$(median "$work/window" 1); bt=$(median "$work/baseline" 1)
wm=$(median "$work/window" 2); bm=$(median "$work/baseline" 2)
rt=$(awk -v a="$wt" -v b="$bt" 'BEGIN { printf "%.3f", a / b }')
rm_=$(awk -v a="$wm" -v b="$bm" 'BEGIN { printf "%.3f", a / b }')

wp=$(median "$work/window" 3); bp=$(median "$work/baseline" 3); gp=$(median "$work/big" 3)
gm=$(median "$work/big" 2)
r_map=$(median "$work/pairs" 1); r_peak=$(median "$work/pairs" 2)
r_bigmap=$(median "$work/pairs" 3); r_bigpeak=$(median "$work/pairs" 4)

echo "display: $display; $warmup warm-up and $runs counted rounds of the three, in all six orders in turn${cpus:+, all on CPUs $cpus}; widgets: $(grep '^labels=' "$work/counts.window")"
printf '%-22s %10s %12s %16s\n' "" "median ms" "median map ms" "median peak KiB"
printf '%-22s %10s %12s %16s\n' window "$wt" "$wp" "$wm" baseline "$bt" "$bp" "$bm" \
  "window, 10 MiB settings" "$(median "$work/big" 1)" "$gp" "$gm"
echo "startup_time_ms $wt $bt $rt"
echo "startup_rss_kib $wm $bm $rm_"
echo "startup_map_ms $wp $bp $r_map"
echo "startup_peak_kib $wm $bm $r_peak"
echo "startup_big_map_ms $gp $wp $r_bigmap"
echo "startup_big_peak_kib $gm $wm $r_bigpeak"
# The middle half of the paired ratios of each round, as Q1 Q3.
echo "startup_map_spread $(quartiles "$work/pairs" 1)"
echo "startup_peak_spread $(quartiles "$work/pairs" 2)"
echo "startup_big_map_spread $(quartiles "$work/pairs" 3)"
echo "startup_big_peak_spread $(quartiles "$work/pairs" 4)"
echo "startup_libraries $(wc -l <"$work/libs.window") $(wc -l <"$work/libs.baseline")" \
  "$(comm -23 "$work/libs.window" "$work/libs.baseline" | wc -l)" \
  "$(comm -13 "$work/libs.window" "$work/libs.baseline" | wc -l)"
echo "startup_libraries_only window: $(comm -23 "$work/libs.window" "$work/libs.baseline" | tr '\n' ' ')" \
  "baseline: $(comm -13 "$work/libs.window" "$work/libs.baseline" | tr '\n' ' ')"
