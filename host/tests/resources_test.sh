#!/usr/bin/env bash
# A Windows executable must carry the game's icon group (one 256+ entry,
# 32 bits, image id 1 = the 512-pixel PNG byte for byte) and the version
# record of the project's version (1.5.0: numbers 1, 5, 0, 0 and the text
# "1.5", the patch shown only when it is not 0), under resource language
# 0x0409.
# usage: host/tests/resources_test.sh <exe> <icone-512.png> <version>
set -euo pipefail
exe=$1 png=$2 version=$3
rc=$(x86_64-w64-mingw32-windres -i "$exe" -O rc)
fail() { echo "FAIL: $exe: $1"; exit 1; }
[[ $version =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)$ ]] || fail "the version '$version' is not major.minor.patch"
numbers="${BASH_REMATCH[1]}, ${BASH_REMATCH[2]}, ${BASH_REMATCH[3]}, 0"
text=${version%.0}
size=$(stat -c %s "$png")
hexsize=$(printf '0x%x' "$size")

grep -q 'Has 1 elements' <<<"$rc" || fail "icon group does not have one entry"
grep -qE "\"\\\\000\\\\000\\\\000\\\\000\", 1, 32, ${hexsize}L, 1" <<<"$rc" || fail "icon entry is not 0x0, 1 plane, 32 bits, $size bytes, id 1"
[ "$(grep -c '^LANGUAGE 9, 1$' <<<"$rc")" -ge 1 ] || fail "resources not under language 0x0409"
grep -q '^LANGUAGE' <<<"$rc" && ! grep '^LANGUAGE' <<<"$rc" | grep -qv '^LANGUAGE 9, 1$' || fail "a resource under another language"
for line in "FILEVERSION $numbers" "PRODUCTVERSION $numbers" 'BLOCK "041604b0"' \
    'VALUE "CompanyName", "Vurelio"' 'VALUE "FileDescription", L"Tramont\355lia: Vale dos Ventos"' \
    "VALUE \"FileVersion\", \"$text\"" 'VALUE "InternalName", "Tramontilia"' \
    'VALUE "OriginalFilename", "Tramontilia.exe"' 'VALUE "ProductName", L"Tramont\355lia: Vale dos Ventos"' \
    "VALUE \"ProductVersion\", \"$text\"" 'VALUE "Translation", 0x416, 1200'; do
  grep -qF "$line" <<<"$rc" || fail "version record lacks: $line"
done

# The icon image is the PNG itself.
hex() { od -An -tx1 -v "$1" | tr -d ' \n'; }
res=$(mktemp)
trap 'rm -f "$res"' EXIT
x86_64-w64-mingw32-windres -i "$exe" -O res -o "$res"
hex "$res" | grep -qF "$(hex "$png")" || fail "icon image is not the 512-pixel PNG"
echo "ok: $exe carries the icon group and version record $text"
