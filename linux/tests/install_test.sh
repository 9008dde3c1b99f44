#!/usr/bin/env bash
# The Linux install, staged with DESTDIR under a home folder whose name has
# a space and an accent: exactly the host, the desktop entry and the two
# icons are written; the entry passes desktop-file-validate and starts the
# installed host by its full path; the icons are the game's; the installed
# host, run from elsewhere, serves the page and opens it (serves_page.sh).
# usage: linux/tests/install_test.sh <native build dir>
set -euo pipefail
build=$(cd "$1" && pwd)
prefix='/home/zé silva/.local'

work=$(mktemp -d)
cleanup() { rm -rf "$work"; }
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
    echo "FAIL: $*"
    exit 1
}

DESTDIR=$work/stage cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
    { cat "$work/install.log"; fail "cmake --install failed"; }
root=$work/stage$prefix

# --- exactly these files, and no folder left empty -------------------------
expected='bin/tramontilia
share/applications/tramontilia.desktop
share/icons/hicolor/192x192/apps/tramontilia.png
share/icons/hicolor/512x512/apps/tramontilia.png'
[ -d "$root" ] || fail "nothing installed under the prefix"
actual=$(cd "$work/stage" && find . ! -type d | sort)
want=$(sed "s|^|.$prefix/|" <<<"$expected")
[ "$actual" = "$want" ] || fail "installed files differ:"$'\n'"$(diff <(echo "$want") <(echo "$actual") || true)"
[ -z "$(find "$work/stage" -type d -empty)" ] || fail "empty folders installed: $(find "$work/stage" -type d -empty)"
[ -x "$root/bin/tramontilia" ] || fail "the host is not executable"
echo "ok: the install writes exactly the host, the entry and two icons"

# --- the desktop entry ------------------------------------------------------
entry=$root/share/applications/tramontilia.desktop
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate has remarks: $report"
for line in 'Type=Application' 'Name=Tramontília: Vale dos Ventos' 'Icon=tramontilia' \
    "TryExec=$prefix/bin/tramontilia" "Exec=\"$prefix/bin/tramontilia\"" 'Terminal=true'; do
    grep -qxF "$line" "$entry" || fail "the entry lacks the line: $line"
done
grep -qx 'Comment=.\+' "$entry" || fail "the entry has no comment"
grep -qx 'Categories=Game;.*' "$entry" || fail "the entry is not filed under Game"
echo "ok: the desktop entry is valid and starts the installed host"

# --- the icons: the game's own, of the size their folder says ----------------
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216 + $2*65536 + $3*256 + $4 "x" $5*16777216 + $6*65536 + $7*256 + $8 }'; }
for size in 192 512; do
    icon=$root/share/icons/hicolor/${size}x${size}/apps/tramontilia.png
    cmp -s "$icon" "$build/web/icone-$size.png" || fail "the ${size}-pixel icon is not the game's"
    [ "$(png_size "$icon")" = "${size}x${size}" ] || fail "the ${size}-pixel icon measures $(png_size "$icon")"
done
echo "ok: both icons are the game's, 192 and 512 pixels square"

# --- the installed host serves the page, from any folder ---------------------
"$(dirname "$0")/serves_page.sh" "$root/bin/tramontilia" "$build/web/jogar.html"
