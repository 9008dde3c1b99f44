#!/usr/bin/env bash
# Installs everything the tests need, builds the native and Windows targets
# and runs every test: C++ (ctest, with the request fuzzer), the Linux
# install, the Windows executables under Wine, the release files, and the
# page in Chromium and, for the main flows, Firefox.
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake make g++ libgtest-dev libpng-dev clang libclang-rt-14-dev curl
          chromium firefox-esr g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine xvfb xdotool zip unzip
          desktop-file-utils git dpkg-dev lintian)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=; [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
npm ci --no-audit --no-fund

echo "== lint"
npx eslint .

# The builds carry the last commit's date, as a release's do: from a clean
# checkout the setup program the Wine test passes is then the release's own.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
fi
export SOURCE_DATE_EPOCH

echo "== native build"
cmake -S . -B build
cmake --build build --parallel
echo "== Windows build"
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DTRAMO_WEB_ASSETS="$PWD/build/web"
cmake --build build-win --parallel

echo "== C++ tests"
(cd build && ctest --output-on-failure)
echo "== Linux install (staged)"
linux/tests/install_test.sh build
echo "== Windows executables: resources, then under Wine"
version=$(sed -n 's/^TRAMO_VERSION:INTERNAL=//p' build-win/CMakeCache.txt)
for exe in build-win/host/Tramontilia.exe build-win/Instalar-Tramontilia.exe; do
  host/tests/resources_test.sh "$exe" build/web/icone-512.png "$version"
done
host/tests/wine_test.sh build-win/host/Tramontilia.exe build/web
if [ -x setup/tests/wine_e2e.sh ]; then
  setup/tests/wine_e2e.sh build-win
fi
echo "== release: two from fresh clones, the same bytes; the files work"
tools/tests/release_test.sh build-win/Instalar-Tramontilia.exe
echo "== page tests"
node web/tests/run.mjs
