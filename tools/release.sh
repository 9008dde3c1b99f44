#!/usr/bin/env bash
# Makes a release: builds the native and the Windows targets from scratch in
# build-release/ and writes dist/ with the Windows zip (the setup program and
# LEIA-ME.txt), the .deb, the Linux archive and SHA256SUMS. The same commit
# gives the same bytes on any machine set up by ./test.sh, at any path:
# every time inside is SOURCE_DATE_EPOCH (the last commit's date unless set),
# and the archives have a fixed order, owners and modes.
# usage: tools/release.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
began=$(date +%s)

fail() {
    echo "release: $*" >&2
    exit 1
}

umask 022
# C.UTF-8: CPack reads file names in the locale's charset, and a checkout's path may hold accents.
export LC_ALL=C.UTF-8 TZ=UTC
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) ||
        fail "not a git checkout: set SOURCE_DATE_EPOCH to the sources' date"
fi
export SOURCE_DATE_EPOCH
if [ -n "$(git status --porcelain 2>/dev/null)" ]; then
    echo "release: warning: the checkout has changes that are not committed; these files are not those of $(git rev-parse --short HEAD)" >&2
fi

build=$root/build-release
dist=$root/dist
rm -rf "$build" "$dist"
mkdir -p "$build" "$dist"

echo "== native build"
cmake -S . -B "$build/linux" >/dev/null
cmake --build "$build/linux" --parallel >/dev/null
echo "== Windows build"
cmake -S . -B "$build/windows" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
    -DTRAMO_WEB_ASSETS="$build/linux/web" >/dev/null
cmake --build "$build/windows" --parallel >/dev/null

version=$(sed -n 's/^TRAMO_VERSION:INTERNAL=//p' "$build/linux/CMakeCache.txt")
[ -n "$version" ] || fail "the build states no version"

# Sets every file and folder under $1 to the sources' date.
stamp() { find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +; }

echo "== Windows zip"
zip_dir=$build/zip
mkdir "$zip_dir"
install -m 644 "$build/windows/Instalar-Tramontilia.exe" "$build/windows/LEIA-ME.txt" "$zip_dir/"
stamp "$zip_dir"
# -X: no owners or extra times; the names in this order, no folder entries.
(cd "$zip_dir" && zip -q -X -9 "$dist/Tramontilia-$version-windows.zip" Instalar-Tramontilia.exe LEIA-ME.txt)

echo "== Debian package"
(cd "$build/linux" && cpack -G DEB -B "$build/deb" >/dev/null)
mv "$build/deb/tramontilia_${version}_amd64.deb" "$dist/"

echo "== Linux archive"
top=tramontilia-$version-linux-x86_64
TRAMO_RELOCATABLE=1 DESTDIR="$build/tar" cmake --install "$build/linux" --prefix "/$top" --strip >/dev/null
stamp "$build/tar/$top"
tar --sort=name --format=gnu --owner=0 --group=0 --numeric-owner --mode=u=rwX,go=rX \
    -C "$build/tar" -cf - "$top" | gzip -9n >"$dist/$top.tar.gz"

(cd "$dist" && sha256sum -- *.zip *.deb *.tar.gz >SHA256SUMS)
echo "== dist/ ($version, sources of $(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S UTC'), in $(($(date +%s) - began)) s)"
cat "$dist/SHA256SUMS"
