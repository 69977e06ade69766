#!/usr/bin/env bash
# Installs the desktop files into a temporary prefix: the launcher entry must pass
# desktop-file-validate without a remark, the MIME database built from the package must map the
# six patterns (and the two magics) to the six types, and every type the launcher claims must
# exist there with its icon.
set -euo pipefail
cmake=$1 build=$2 validate=$3 update_mime=$4

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" --component desktop >/dev/null
share=$prefix/share
fail() { echo "FAIL: $*" >&2; exit 1; }

desktop=$share/applications/tlexchange.desktop
remarks=$("$validate" "$desktop" 2>&1) || fail "desktop-file-validate: $remarks"
[ -z "$remarks" ] || fail "desktop-file-validate: $remarks"
grep -qx 'Exec=tlexchange %F' "$desktop" || fail "Exec line"
grep -qx 'Name=Relay-Bridge RX-TL4' "$desktop" || fail "Name line"

"$update_mime" "$share/mime"
expected="application/x-tlx-virtual-handheld *.vtb
application/x-tlx-flash-image *.fls
application/x-tlx-memory-image *.mcs
application/x-tlx-exported-data *.xtb
application/x-tlx-addin-application *.tba
application/x-tlx-addin-language *.lng"
# globs2 lines: weight:type:pattern[:flags]
actual=$(grep -v '^#' "$share/mime/globs2" | awk -F: '{print $2 " " $3}' | sort)
[ "$actual" = "$(sort <<<"$expected")" ] || fail "glob list: $actual"
grep -aq 'TB MCSIMAGEFILE' "$share/mime/magic" || fail "memory image magic"
grep -aq 'VTB.XDATA' "$share/mime/magic" || fail "exported data magic"
[ "$(grep -c 'x-tlx' "$share/mime/types")" -eq 6 ] || fail "types list"

claimed=$(sed -n 's/^MimeType=//p' "$desktop" | tr ';' '\n' | sed '/^$/d' | sort)
[ "$claimed" = "$(cut -d' ' -f1 <<<"$expected" | sort)" ] || fail "launcher types: $claimed"
for type in $claimed; do
  [ -f "$share/mime/${type}.xml" ] || fail "no database entry for $type"
  [ -s "$share/icons/hicolor/scalable/mimetypes/${type/\//-}.svg" ] || fail "no icon for $type"
done
[ -s "$share/icons/hicolor/scalable/apps/tlexchange.svg" ] || fail "program icon"
grep -q 'ATTR{idVendor}' "$share/tlexchange/60-tlx-handheld.rules" || fail "udev rule template"
echo "desktop files pass"
