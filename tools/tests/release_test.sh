#!/usr/bin/env bash
# The release, end to end. tools/release.sh runs in two fresh clones of the
# checkout's commit at the same time, the second at a path of another length
# with a space and an accent, under another umask and time zone: both write
# the same bytes. Then the files of the first: the names carry the build's
# version and SHA256SUMS checks out; the .deb passes dpkg-deb and lintian,
# and its host, unpacked, serves the page; the Linux archive holds the same
# files owned by root, and its host serves the page too; the zip holds the
# setup program with the version record and LEIA-ME.txt, and that program
# passes the Wine test (when the one given, which the Wine test has already
# passed, is not byte for byte this one, the Wine test runs on it here).
# usage: tools/tests/release_test.sh [<setup program the Wine test passed>]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
tested=${1:-}
began=$(date +%s)

work=$(mktemp -d)
cleanup() { rm -rf "$work"; }
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
    echo "FAIL: $*"
    exit 1
}
ok() { echo "ok: $* (at $(($(date +%s) - began)) s)"; }

# --- two releases of one commit, from two clones ------------------------------
commit=$(git -C "$root" rev-parse HEAD)
a=$work/a/tramontilia
b="$work/outra pasta/bem mais funda/tramontília 2"
git clone -q "$root" "$a"
git -C "$a" checkout -q --detach "$commit"
(cd "$a" && exec env -u SOURCE_DATE_EPOCH tools/release.sh) >"$work/a.log" 2>&1 &
run_a=$!
(
    umask 077
    git clone -q "$root" "$b"
    git -C "$b" checkout -q --detach "$commit"
    cd "$b" && exec env -u SOURCE_DATE_EPOCH TZ=America/Sao_Paulo tools/release.sh
) >"$work/b.log" 2>&1 &
run_b=$!
wait "$run_a" || fail "the first release failed: $(cat "$work/a.log")"
wait "$run_b" || fail "the second release failed: $(cat "$work/b.log")"
took() { sed -n 's/.* in \([0-9]*\) s)$/\1/p' "$1"; }
ok "two releases of $(git -C "$root" rev-parse --short HEAD) side by side, in $(took "$work/a.log") s and $(took "$work/b.log") s"

cmp -s "$a/dist/SHA256SUMS" "$b/dist/SHA256SUMS" ||
    fail "the two releases differ:"$'\n'"$(diff "$a/dist/SHA256SUMS" "$b/dist/SHA256SUMS" || true)"
for f in "$a"/dist/*; do
    cmp -s "$f" "$b/dist/${f##*/}" || fail "${f##*/} differs between the two releases"
done
ok "the two releases are byte for byte the same"

# --- names and sums -------------------------------------------------------------
dist=$a/dist
linux=$a/build-release/linux
windows=$a/build-release/windows
version=$(sed -n 's/^TRAMO_VERSION:INTERNAL=//p' "$linux/CMakeCache.txt")
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "the build's version is '$version'"
zip=Tramontilia-$version-windows.zip
deb=tramontilia_${version}_amd64.deb
top=tramontilia-$version-linux-x86_64
expected="SHA256SUMS
$deb
$top.tar.gz
$zip"
[ "$(ls "$dist" | LC_ALL=C sort)" = "$(LC_ALL=C sort <<<"$expected")" ] ||
    fail "dist/ holds: $(ls "$dist" | tr '\n' ' ')"
[ "$(cut -d' ' -f3 "$dist/SHA256SUMS" | LC_ALL=C sort)" = "$(grep -v SHA256SUMS <<<"$expected" | LC_ALL=C sort)" ] ||
    fail "SHA256SUMS does not name the three files: $(cat "$dist/SHA256SUMS")"
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the files"
ok "dist/ holds the three files of version $version and their sums"

# --- the Debian package -----------------------------------------------------------
dpkg-deb --info "$dist/$deb" >/dev/null || fail "dpkg-deb cannot read $deb"
field() { dpkg-deb --field "$dist/$deb" "$1"; }
for pair in "Package=tramontilia" "Version=$version" "Architecture=amd64" "Section=games"; do
    [ "$(field "${pair%%=*}")" = "${pair#*=}" ] || fail "$deb: ${pair%%=*} is '$(field "${pair%%=*}")'"
done
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "$deb: Maintainer is '$(field Maintainer)'"
[ "$(field Description | wc -l)" -ge 3 ] || fail "$deb: the description has no long part"
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/[ (].*//')
for lib in libc6 libstdc++6; do
    grep -qxF "$lib" <<<"$depends" || fail "$deb: Depends lacks $lib: $(field Depends)"
done
contents=$(dpkg-deb --contents "$dist/$deb" | awk '$1 !~ /^d/ { print $2 "|" $6 }')
[ "$(cut -d'|' -f1 <<<"$contents" | sort -u)" = root/root ] || fail "$deb: files not owned by root: $contents"
[ "$(cut -d'|' -f2 <<<"$contents")" = "./usr/bin/tramontilia
./usr/share/applications/tramontilia.desktop
./usr/share/doc/tramontilia/changelog.gz
./usr/share/doc/tramontilia/copyright
./usr/share/icons/hicolor/192x192/apps/tramontilia.png
./usr/share/icons/hicolor/512x512/apps/tramontilia.png
./usr/share/lintian/overrides/tramontilia" ] || fail "$deb holds:"$'\n'"$contents"
ok "$deb: dpkg-deb reads it; its fields and files are the expected ones"

if command -v lintian >/dev/null; then
    # As root lintian says so on stderr; only its findings count.
    findings=$(lintian "$dist/$deb" 2>/dev/null) || fail "lintian failed on $deb: $findings"
    [ -z "$findings" ] || fail "lintian on $deb:"$'\n'"$findings"
    ok "lintian finds nothing in $deb beyond its overrides"
else
    echo "skip: lintian is not installed"
fi

dpkg-deb -x "$dist/$deb" "$work/deb"
entry=$work/deb/usr/share/applications/tramontilia.desktop
desktop-file-validate "$entry" || fail "the .deb's desktop entry does not validate"
grep -qx 'Exec=/usr/bin/tramontilia' "$entry" || fail "the .deb's entry does not start /usr/bin/tramontilia"
"$root/linux/tests/serves_page.sh" "$work/deb/usr/bin/tramontilia" "$linux/web/jogar.html"

# --- the Linux archive --------------------------------------------------------------
listing=$(tar -tvzf "$dist/$top.tar.gz" --numeric-owner)
[ -z "$(awk '$2 != "0/0"' <<<"$listing")" ] || fail "$top.tar.gz has entries not owned by 0/0"
[ -z "$(tar -tzf "$dist/$top.tar.gz" | grep -v "^$top/")" ] || fail "$top.tar.gz has entries outside $top/"
[ "$(tar -tzf "$dist/$top.tar.gz" | grep -v '/$')" = "$top/bin/tramontilia
$top/share/applications/tramontilia.desktop
$top/share/icons/hicolor/192x192/apps/tramontilia.png
$top/share/icons/hicolor/512x512/apps/tramontilia.png" ] || fail "$top.tar.gz holds: $listing"
prefix="$work/prefixo do zé"
mkdir -p "$prefix"
tar -xzf "$dist/$top.tar.gz" -C "$prefix" --strip-components=1
for f in bin/tramontilia share/icons/hicolor/192x192/apps/tramontilia.png share/icons/hicolor/512x512/apps/tramontilia.png; do
    cmp -s "$prefix/$f" "$work/deb/usr/$f" || fail "$f differs between $top.tar.gz and $deb"
done
entry=$prefix/share/applications/tramontilia.desktop
desktop-file-validate "$entry" || fail "the archive's desktop entry does not validate"
grep -qx 'Exec=tramontilia' "$entry" || fail "the archive's entry does not name the program alone"
"$root/linux/tests/serves_page.sh" "$prefix/bin/tramontilia" "$linux/web/jogar.html"
ok "$top.tar.gz: the .deb's files owned by root, its entry finds the program on PATH"

# --- the Windows zip -----------------------------------------------------------------
[ "$(unzip -Z1 "$dist/$zip")" = "Instalar-Tramontilia.exe
LEIA-ME.txt" ] || fail "$zip holds: $(unzip -Z1 "$dist/$zip" | tr '\n' ' ')"
# No extra fields: no owners, no times beyond the DOS one.
[ -z "$(zipinfo -v "$dist/$zip" | grep 'length of extra field' | grep -v ' 0 bytes$')" ] ||
    fail "$zip has extra fields"
unzip -q "$dist/$zip" -d "$work/zip"
setup=$work/zip/Instalar-Tramontilia.exe
cmp -s "$setup" "$windows/Instalar-Tramontilia.exe" || fail "the zip's setup program is not the one built"
"$root/host/tests/resources_test.sh" "$setup" "$linux/web/icone-512.png" "$version"
note=$work/zip/LEIA-ME.txt
[ "$(head -c3 "$note" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "LEIA-ME.txt does not start with a byte order mark"
[ "$(grep -c $'\r$' "$note")" = "$(wc -l <"$note")" ] || fail "LEIA-ME.txt has lines not ended by CRLF"
grep -q "Tramontília: Vale dos Ventos ${version%.0}"$'\r' "$note" || fail "LEIA-ME.txt does not name version ${version%.0}"
grep -qF 'Instalar-Tramontilia.exe' "$note" || fail "LEIA-ME.txt does not say what to open"
ok "$zip: the setup program with its version record and LEIA-ME.txt"

if [ -n "$tested" ] && cmp -s "$setup" "$tested"; then
    ok "the zip's setup program is byte for byte $tested, which the Wine test passed"
else
    echo "the zip's setup program is not ${tested:-one the Wine test passed}: the Wine test runs on it"
    "$root/setup/tests/wine_e2e.sh" "$windows"
fi
ok "the release works, checked in $(($(date +%s) - began)) s"
