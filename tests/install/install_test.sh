#!/bin/bash
# Installs the build tree into a temporary prefix and checks, through what was
# installed, that the programs find the settings file in their own folder even
# when started through the links in bin/, need nothing from the build tree, and
# that the window starts and stays up.
#
# usage: install_test.sh CMAKE BUILD_DIR SAMPLE.st HAVE_SHEET HAVE_WINDOW [CHART_PROBE]
# Exit 77 (skipped) after checking what exists when a program is not built yet.
set -euo pipefail

cmake_cmd=$1
build_dir=$2
sample=$3
have_sheet=$4
have_window=$5
chart_probe=${6:-}

if [ "$have_sheet" != 1 ] && [ "$have_window" != 1 ]; then
  echo "SKIP: neither orrinwick nor orrinwick-sheet is part of this build"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/orrinwick-install.XXXXXX")
window_pid=
# shellcheck disable=SC2317  # called through the EXIT trap
cleanup() {
  if [ -n "$window_pid" ] && kill -0 "$window_pid" 2>/dev/null; then
    kill -KILL "$window_pid" 2>/dev/null || true
    wait "$window_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# fail, first_class_name, json_has
# shellcheck source=tests/install/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

prefix=$work/prefix
"$cmake_cmd" --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1 \
  || { cat "$work/install.log" >&2; fail "cmake --install failed"; }

appdir=$prefix/lib/orrinwick
[ -f "$appdir/orrinwick.ini" ] || fail "settings file not installed at $appdir/orrinwick.ini"

# Layer libraries are static: only system libraries may be needed, and no run
# path may point back into the build tree.
check_libraries() {
  local exe=$1 libs dyn
  libs=$(ldd "$exe") || fail "ldd $exe failed"
  if [[ $libs == *"not found"* ]]; then
    echo "$libs" >&2
    fail "$exe has unresolved libraries"
  fi
  if command -v readelf >/dev/null; then
    dyn=$(readelf -d "$exe")
    if [[ $dyn == *RPATH* ]]; then
      echo "$dyn" >&2
      fail "$exe carries a run path"
    fi
  fi
}

status=0

if [ "$have_sheet" = 1 ]; then
  sheet_link=$prefix/bin/orrinwick-sheet
  [ -L "$sheet_link" ] || fail "$sheet_link is not a link"
  [ -x "$appdir/orrinwick-sheet" ] || fail "orrinwick-sheet not installed in $appdir"

  check_libraries "$appdir/orrinwick-sheet"

  name=$(first_class_name "$appdir/orrinwick.ini")
  [ -n "$name" ] || fail "installed orrinwick.ini lists no class"

  # Run from an unrelated folder so that nothing is found by the working directory.
  cd "$work"
  json=$("$sheet_link" --json "$sample") || fail "installed orrinwick-sheet --json exited $?"
  echo "$json"
  json_has "$json" ok true || fail "sample build was refused"
  json_has "$json" Lbl_Class "\"$name\"" || fail "class name \"$name\" of the installed settings did not come back"
  json_has "$json" Lbl_LV '"12"' || fail "level 12 of the sample build did not come back"

  # A copy of the program folder is a private install: its own orrinwick.ini is
  # the one used, also through a link from elsewhere.
  private=$work/private
  cp -R "$appdir" "$private"
  printf '[Class]\r\nClass-00=PrivateCopy\r\n' >"$private/orrinwick.ini"
  mkdir "$work/elsewhere"
  ln -s "$private/orrinwick-sheet" "$work/elsewhere/sheet"
  json=$("$work/elsewhere/sheet" --json "$sample") || fail "private copy of orrinwick-sheet exited $?"
  json_has "$json" Lbl_Class '"PrivateCopy"' || { echo "$json" >&2; fail "private copy did not read its own settings file"; }
else
  echo "orrinwick-sheet is not built yet: its checks are skipped"
  status=77
fi

if [ "$have_window" = 1 ]; then
  window_link=$prefix/bin/orrinwick
  [ -L "$window_link" ] || fail "$window_link is not a link"
  check_libraries "$appdir/orrinwick"
  # The plan window's chart, a module beside the program that the window loads
  # when its plan window first opens; nothing else of it loads Qt Charts.
  chart_module=$appdir/modules/orrinwick_plan_chart.so
  [ -f "$chart_module" ] || fail "the chart module is not installed at $chart_module"
  check_libraries "$chart_module"
  if ldd "$appdir/orrinwick" | grep -q 'libQt6Charts'; then
    fail "the installed window loads Qt Charts at its start"
  fi
  if [ -n "$chart_probe" ]; then
    QT_QPA_PLATFORM=offscreen "$chart_probe" "$chart_module" \
      || fail "the installed chart module does not load and draw"
  fi
  for f in share/applications/orrinwick.desktop \
           share/metainfo/org.orrinwick.orrinwick.metainfo.xml \
           share/icons/hicolor/scalable/apps/orrinwick.svg \
           share/icons/hicolor/48x48/apps/orrinwick.png \
           share/icons/hicolor/256x256/apps/orrinwick.png; do
    [ -f "$prefix/$f" ] || fail "$f not installed"
  done

  runtime=$work/runtime
  mkdir -m 700 "$runtime"
  cd "$work"
  QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$runtime "$window_link" </dev/null >"$work/window.log" 2>&1 &
  window_pid=$!
  # The window has no command line and no end of its own: it must still be
  # running after a while, and then it is stopped from outside.
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    sleep 0.2
    kill -0 "$window_pid" 2>/dev/null || break
  done
  if ! kill -0 "$window_pid" 2>/dev/null; then
    rc=0
    wait "$window_pid" || rc=$?
    window_pid=
    cat "$work/window.log" >&2
    fail "installed window exited (status $rc) instead of staying up"
  fi
  kill -TERM "$window_pid"
  wait "$window_pid" 2>/dev/null || true
  window_pid=
  echo "installed window stayed up for 2 s"
else
  echo "orrinwick (the window) is not built yet: its checks are skipped"
  status=77
fi

exit "$status"
