#!/usr/bin/env bash
# A Windows executable must carry the game's icon group (one 256+ entry,
# 32 bits, image id 1 = the 512-pixel PNG byte for byte) and version record
# 1.5, under resource language 0x0409.
# usage: host/tests/resources_test.sh <exe> <icone-512.png>
set -euo pipefail
exe=$1 png=$2
rc=$(x86_64-w64-mingw32-windres -i "$exe" -O rc)
fail() { echo "FAIL: $exe: $1"; exit 1; }
size=$(stat -c %s "$png")
hexsize=$(printf '0x%x' "$size")

grep -q 'Has 1 elements' <<<"$rc" || fail "icon group does not have one entry"
grep -qE "\"\\\\000\\\\000\\\\000\\\\000\", 1, 32, ${hexsize}L, 1" <<<"$rc" || fail "icon entry is not 0x0, 1 plane, 32 bits, $size bytes, id 1"
[ "$(grep -c '^LANGUAGE 9, 1$' <<<"$rc")" -ge 1 ] || fail "resources not under language 0x0409"
grep -q '^LANGUAGE' <<<"$rc" && ! grep '^LANGUAGE' <<<"$rc" | grep -qv '^LANGUAGE 9, 1$' || fail "a resource under another language"
for line in 'FILEVERSION 1, 5, 0, 0' 'PRODUCTVERSION 1, 5, 0, 0' 'BLOCK "041604b0"' \
    'VALUE "CompanyName", "Vurelio"' 'VALUE "FileDescription", L"Tramont\355lia: Vale dos Ventos"' \
    'VALUE "FileVersion", "1.5"' 'VALUE "InternalName", "Tramontilia"' \
    'VALUE "OriginalFilename", "Tramontilia.exe"' 'VALUE "ProductName", L"Tramont\355lia: Vale dos Ventos"' \
    'VALUE "ProductVersion", "1.5"' 'VALUE "Translation", 0x416, 1200'; do
  grep -qF "$line" <<<"$rc" || fail "version record lacks: $line"
done

# The icon image is the PNG itself.
hex() { od -An -tx1 -v "$1" | tr -d ' \n'; }
res=$(mktemp)
trap 'rm -f "$res"' EXIT
x86_64-w64-mingw32-windres -i "$exe" -O res -o "$res"
hex "$res" | grep -qF "$(hex "$png")" || fail "icon image is not the 512-pixel PNG"
echo "ok: $exe carries the icon group and version record"
