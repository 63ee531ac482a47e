#!/bin/bash
# Whole programs on one large settings file: 200 MiB of sections of one key
# each ("[S0]\r\nk=1\r\n" ...), then the sample settings (made by
# orrinwick_bench_shape). Each round runs, one after another, the floor of
# reading that file as a process of its own (orrinwick_bench_floor), the
# companion tool on it with a character file, and the window's start-up
# (orrinwick_startup_window, on Qt's offscreen platform) on it and on the
# sample. Prints medians over the rounds:
#
#   large_file_kib KIB
#   large_floor MS PEAK_KIB
#   large_tool MS PEAK_KIB
#   large_window MS PEAK_KIB
#   large_window_sample MS PEAK_KIB
#
#   bench/large_file.sh BIN_DIR CHARACTER_FILE [ROUNDS]   (default 5)
set -euo pipefail

bin=$1
build=$2
rounds=${3:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

big=$work/large.ini
"$bin/orrinwick_bench_shape" sections-then-sample $((200 << 20)) "$big" "$bin/orrinwick.ini"
export QT_QPA_PLATFORM=offscreen
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"

# One run: prints "MILLISECONDS PEAK_KIB".
one() {
  local t0 t1
  t0=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$work/rss" "$@" >/dev/null 2>"$work/err" ||
    { cat "$work/err" >&2; echo "large_file.sh: $1 failed" >&2; exit 1; }
  t1=$(date +%s%N)
  awk -v t0="$t0" -v t1="$t1" -v rss="$(tail -n1 "$work/rss")" \
    'BEGIN { printf "%.1f %d\n", (t1 - t0) / 1e6, rss }'
}

# One round unseen, so that every program finds the file in memory.
one "$bin/orrinwick_bench_floor" "$big" >/dev/null
for _ in $(seq "$rounds"); do
  one "$bin/orrinwick_bench_floor" "$big" >>"$work/floor"
  one "$bin/orrinwick-sheet" --settings "$big" "$build" >>"$work/tool"
  one "$bin/orrinwick_startup_window" "$big" >>"$work/window"
  one "$bin/orrinwick_startup_window" >>"$work/sample"
done

median() {  # column $2 of file $1
  sort -n -k"$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
echo "large_file_kib $(( $(stat -c %s "$big") / 1024 ))"
for f in floor tool window sample; do
  name=$f; [ "$f" = sample ] && name=window_sample
  echo "large_$name $(median "$work/$f" 1) $(median "$work/$f" 2)"
done
