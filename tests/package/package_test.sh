#!/bin/bash
# Builds the Debian package from this build tree (cpack: it installs the tree
# into its own staging folder, so nothing is compiled), then checks the package
# as a user's machine would see it: its name, control fields and file list,
# lintian, the manual pages, and the programs unpacked with dpkg -x into a
# throwaway root, run against the unpacked settings file.
#
# usage: package_test.sh CPACK BUILD_DIR SOURCE_DIR VERSION SAMPLE.st SHEET_EXE HAVE_WINDOW [CHART_PROBE]
# Exit 77 (skipped) when the Debian tools are missing or the window is not built.
set -euo pipefail

cpack_cmd=$1
build_dir=$2
source_dir=$3
version=$4
sample=$5
built_sheet=$6
have_window=$7
chart_probe=${8:-}

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# fail, first_class_name, json_has
# shellcheck source=tests/install/lib.sh
source "$here/../install/lib.sh"

for tool in dpkg-deb dpkg-shlibdeps file man; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool not found (scripts/deps installs it)"
    exit 77
  fi
done
if [ "$have_window" != 1 ]; then
  echo "SKIP: the package holds the window, which this build does not make"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/orrinwick-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$cpack_cmd" -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; fail "cpack failed"; }

arch=$(dpkg --print-architecture)
deb=$work/out/orrinwick_${version}_${arch}.deb
[ -f "$deb" ] || { ls -l "$work/out" >&2; fail "no package named $(basename "$deb")"; }

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = orrinwick ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not the project's $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
echo "Depends: $depends"
# Each dependency names a package this machine has (so shlibdeps found the
# libraries' packages), and the ones the programs cannot run without are there.
declare -A named=()
IFS=',' read -ra entries <<<"$depends"
for entry in "${entries[@]}"; do
  entry=${entry#"${entry%%[! ]*}"}
  name=${entry%% *}
  named[$name]=1
  dpkg-query -W "$name" >/dev/null 2>&1 || fail "Depends names '$name', which is no installed package"
done
for needed in fonts-ipafont-gothic libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
  [ -n "${named[$needed]:-}" ] || fail "Depends lacks $needed"
done
# Qt's translations for the dialogs Qt draws, which the README promises.
[ "$(field Recommends)" = qt6-translations-l10n ] \
  || fail "Recommends is '$(field Recommends)', not qt6-translations-l10n"

# The file list, with modes and owners, is exactly the expected one.
dpkg-deb -c "$deb" | awk '{ line = $1 " " $2 " " $6; for (i = 7; i <= NF; i++) line = line " " $i; print line }' \
  | sort -k3 >"$work/files"
grep -v '^#' "$here/files.txt" >"$work/expected"
diff -u "$work/expected" "$work/files" >&2 || fail "the package's files differ from tests/package/files.txt"

# Unpack, as dpkg would install it, into a throwaway root.
root=$work/root
dpkg-deb -x "$deb" "$root"
ini=$root/usr/lib/orrinwick/orrinwick.ini
cmp -s "$ini" "$source_dir/data/orrinwick.ini" || fail "unpacked orrinwick.ini is not data/orrinwick.ini"
zcat "$root/usr/share/doc/orrinwick/changelog.gz" | head -n 1 | grep -q "^orrinwick ($version) " \
  || fail "the changelog's latest entry is not version $version"

# The unpacked tool, through its link, reads the unpacked settings file.
sheet=$root/usr/bin/orrinwick-sheet
cd "$work"
name=$(first_class_name "$ini")
[ -n "$name" ] || fail "unpacked orrinwick.ini lists no class"
json=$("$sheet" --json "$sample") || fail "unpacked orrinwick-sheet --json exited $?"
json_has "$json" ok true || { echo "$json" >&2; fail "sample build was refused"; }
json_has "$json" Lbl_Class "\"$name\"" || { echo "$json" >&2; fail "class \"$name\" of the unpacked settings did not come back"; }
json_has "$json" Lbl_LV '"12"' || { echo "$json" >&2; fail "level 12 of the sample build did not come back"; }
# And no other one: a changed unpacked file changes the answer.
printf '[Class]\r\nClass-00=UnpackedCopy\r\n' >"$ini"
json=$("$sheet" --json "$sample") || fail "unpacked orrinwick-sheet --json exited $? on the changed settings"
json_has "$json" Lbl_Class '"UnpackedCopy"' || { echo "$json" >&2; fail "the unpacked tool does not read the unpacked settings file"; }

# The unpacked chart module loads and draws, as the window's plan window
# needs it.
if [ -n "$chart_probe" ]; then
  QT_QPA_PLATFORM=offscreen "$chart_probe" "$root/usr/lib/orrinwick/modules/orrinwick_plan_chart.so" \
    || fail "the unpacked chart module does not load and draw"
fi

# Manual pages: they render without a warning, and the tool's page names
# every option its --help lists.
for page in orrinwick orrinwick-sheet; do
  gz=$root/usr/share/man/man1/$page.1.gz
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$warnings" >&2; fail "$page.1 renders with warnings"; }
  zcat "$gz" | grep -q "^\.TH .* \"Orrinwick $version\"" || fail "$page.1 does not name version $version"
done
page=$(zcat "$root/usr/share/man/man1/orrinwick-sheet.1.gz" | sed 's/\\-/-/g')
options=$("$built_sheet" --help | grep -oE '(^|[ [])--?[a-z][a-z-]*' | sed 's/^[ [\]]*//' | sort -u)
[ -n "$options" ] || fail "orrinwick-sheet --help lists no option"
for option in $options; do
  grep -qF -- "$option" <<<"$page" || fail "orrinwick-sheet.1 does not describe $option"
done

# lintian: no error. Its other findings are printed for the log.
if command -v lintian >/dev/null; then
  lint_rc=0
  lintian --fail-on error --display-info "$deb" >"$work/lintian.log" 2>&1 || lint_rc=$?
  grep -v 'running with root privileges' "$work/lintian.log" || true
  [ "$lint_rc" = 0 ] || fail "lintian reports an error"
else
  echo "lintian not found (scripts/deps installs it): not run"
fi
echo "package $(basename "$deb") checked"
