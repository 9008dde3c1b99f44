#!/usr/bin/env bash
# The setup driver under Wine, end to end, with its message boxes answered
# through xdotool on a private Xvfb: install (declining to play), install
# again over it (playing: the host serves "/"), install while the host runs
# (write failure, code 1), uninstall; then install and uninstall once more
# under a local application data folder full of characters cmd.exe treats
# specially.
# usage: setup/tests/wine_e2e.sh <Windows build dir>
set -euo pipefail
build=$(cd "$1" && pwd)
installer=$build/Instalar-Tramontilia.exe
host=$build/host/Tramontilia.exe
web=$(sed -n 's/^TRAMO_WEB_ASSETS:[A-Z]*=//p' "$build/CMakeCache.txt")
version_text=$(sed -n 's/^TRAMO_VERSION_TEXT:INTERNAL=//p' "$build/CMakeCache.txt")
began=$(date +%s)

work=$(mktemp -d)
export WINEPREFIX=$work/prefix HOME=$work/home WINEDEBUG=-all
# No Mono/Gecko prompts, no menu entries, no browser opened by the host.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe,winebrowser.exe=d"
mkdir -p "$HOME/Desktop"
xvfb=

cleanup() {
    wineserver -k 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    [ -n "$xvfb" ] && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
    echo "FAIL: $*"
    exit 1
}
ok() { echo "ok: $* (at $(($(date +%s) - began)) s)"; }

# poll <seconds> <command...>: true as soon as the command succeeds.
poll() {
    local end=$(($(date +%s) + $1))
    shift
    until "$@"; do
        [ "$(date +%s)" -lt "$end" ] || return 1
        sleep 0.2
    done
}

# --- display and prefix -----------------------------------------------------
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
poll 20 test -s "$work/display" || fail "Xvfb did not start"
env -u DISPLAY wine wineboot -i >/dev/null 2>&1 && wineserver -w
export DISPLAY=:$(head -n1 "$work/display")
ok "Wine prefix ready"

user=$(ls "$WINEPREFIX/drive_c/users" | grep -vx Public | head -n1)
profile=$WINEPREFIX/drive_c/users/$user
win_folder="C:\\users\\$user\\AppData\\Local\\Tramontilia"
folder=$profile/AppData/Local/Tramontilia
desktop_link=$profile/Desktop/Tramontília.lnk
menu_link=$profile/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs/Tramontília.lnk
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tramontilia'

# --- driving the setup driver -----------------------------------------------
# start_setup <exe> [args]: runs it in the background; its exit code lands
# in $work/rc.
start_setup() {
    rm -f "$work/rc"
    (
        rc=0
        wine "$@" >/dev/null 2>&1 || rc=$?
        echo "$rc" >"$work/rc"
    ) &
}

visible_box() { xdotool search --onlyvisible --name "^$1" 2>/dev/null | head -n1; }
has_box() { [ -n "$(visible_box "$1")" ]; }
# A box can stay mapped until the next one is up, so look for its id.
box_gone() {
    local ids
    ids=$(xdotool search --onlyvisible --name "^$1" 2>/dev/null || true)
    ! grep -qx "$2" <<<"$ids"
}

# answer <what> <caption> <keys...>: Return is Yes/OK, Tab Return is No.
# Waits for this box to go before going on, so the next box found under
# the same caption is a new one.
answer() {
    local what=$1 caption=$2 id=
    shift 2
    poll 60 has_box "$caption" || {
        echo "windows: $(for w in $(xdotool search --name . 2>/dev/null); do
            printf '%s=%s; ' "$w" "$(xdotool getwindowname "$w" 2>/dev/null)"; done)"
        echo "processes: $(for p in $(prefix_pids); do tr '\0' ' ' <"/proc/$p/cmdline"; echo -n '; '; done)"
        fail "no message box for the $what (exit code: $(cat "$work/rc" 2>/dev/null || echo running))"
    }
    id=$(visible_box "$caption")
    xdotool key --window "$id" "$@" 2>/dev/null
    poll 30 box_gone "$caption" "$id" || fail "the $what box stayed open"
}

expect_exit() {
    poll 60 test -s "$work/rc" || fail "$1: the setup driver did not end"
    [ "$(cat "$work/rc")" = "$2" ] || fail "$1: exit code $(cat "$work/rc"), expected $2"
}

# Linux ids of the processes of this prefix (wineserver included).
prefix_pids() {
    local p
    for p in /proc/[0-9]*; do
        tr '\0' '\n' 2>/dev/null <"$p/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "${p#/proc/}"
    done
    return 0
}

# Those of them running a game host.
host_pids() {
    local p
    for p in $(prefix_pids); do
        tr '\0' '\n' 2>/dev/null <"/proc/$p/cmdline" | head -n1 |
            grep -qE '(^|[\\/])Tramontilia\.exe$' && echo "$p"
    done
    return 0
}
host_running() { [ -n "$(host_pids)" ]; }

# The loopback ports this prefix listens on. Wine keeps a socket's Linux
# descriptor in wineserver as well as (or instead of) the process, so every
# process of the prefix counts; only the game host listens here.
listening_ports() {
    local p inodes
    inodes=$(for p in $(prefix_pids); do ls -l "/proc/$p/fd" 2>/dev/null; done |
        sed -n 's/.*socket:\[\([0-9]*\)\]$/\1/p' | sort -u)
    [ -n "$inodes" ] || return 0
    awk -v list="$inodes" 'BEGIN { n = split(list, a, "\n"); for (k = 1; k <= n; k++) want[a[k]] = 1 }
        $4 == "0A" && ($10 in want) && $2 ~ /^0100007F:/ { split($2, hp, ":"); print hp[2] }' /proc/net/tcp |
        while read -r hex; do echo $((16#$hex)); done
}

# --- what an installation leaves ---------------------------------------------
# value <name>: "TYPE data" of one value in the saved output of reg query.
value() { sed -n "s/^    $1    \(REG_[A-Z]*\)    \(.*\)\$/\1 \2/p" "$work/key.txt"; }

check_installed() {
    local what=$1 name expected
    cmp -s "$folder/Tramontilia.exe" "$host" || fail "$what: the installed host differs from the built one"
    cmp -s "$folder/Desinstalar.exe" "$installer" || fail "$what: Desinstalar.exe is not the setup driver"
    for link in "$desktop_link" "$menu_link"; do
        [ -f "$link" ] || fail "$what: missing shortcut $link"
        grep -aqF "$win_folder\\Tramontilia.exe" "$link" || fail "$what: $link does not point at the host"
    done
    local size_kib
    size_kib=$(printf '0x%x' $(($(stat -c %s "$host") / 1024)))
    wine reg query "$key" 2>/dev/null | iconv -f CP850 -t UTF-8 | tr -d '\r' >"$work/key.txt" ||
        fail "$what: no uninstall key"
    while IFS='|' read -r name expected; do
        [ "$(value "$name")" = "$expected" ] ||
            fail "$what: registry $name is '$(value "$name")', expected '$expected'"
    done <<EOF
DisplayName|REG_SZ Tramontília: Vale dos Ventos
DisplayVersion|REG_SZ $version_text
Publisher|REG_SZ Vurelio
InstallLocation|REG_SZ $win_folder
UninstallString|REG_SZ "$win_folder\\Desinstalar.exe" /uninstall
DisplayIcon|REG_SZ $win_folder\\Tramontilia.exe
EstimatedSize|REG_DWORD $size_kib
NoModify|REG_DWORD 0x1
NoRepair|REG_DWORD 0x1
EOF
}

# uninstall <what>: runs the installed uninstaller the way the system's
# list of programs does and checks that everything goes.
uninstall() {
    local what=$1
    start_setup "$win_folder\\Desinstalar.exe" /uninstall
    answer "$what: uninstall question" "Desinstalar Tramont" Return
    answer "$what: goodbye" "Desinstalar Tramont" Return
    expect_exit "$what" 0
    [ ! -e "$desktop_link" ] && [ ! -e "$menu_link" ] || fail "$what: a shortcut is left"
    ! wine reg query "$key" >/dev/null 2>&1 || fail "$what: the uninstall key is left"
    [ ! -e "$folder/Tramontilia.exe" ] || fail "$what: the host file is left"
    poll 30 test ! -e "$folder" || fail "$what: the install folder is left: $(ls -A "$folder" 2>&1)"
}

# --- 1. install, declining to play ----------------------------------------------
start_setup "$installer"
answer "install question" "Instalar Tramont" Return
answer "play-now question" "Instalar Tramont" Tab Return
expect_exit "install" 0
check_installed "install"
# Give a wrongly started host the time it would take to show up.
! poll 3 host_running || fail "declining to play started the host"
ok "install wrote the host, the uninstaller, both shortcuts and the nine values"

# --- 2. install again over it, playing ------------------------------------------
: >"$folder/Tramontilia.exe"
rm -f "$menu_link"
wine reg delete "$key" /v NoRepair /f >/dev/null 2>&1
start_setup "$installer"
answer "reinstall question" "Instalar Tramont" Return
answer "reinstall play-now question" "Instalar Tramont" Return
expect_exit "reinstall" 0
check_installed "reinstall"
poll 30 host_running || fail "answering Yes to play did not start the host"
pid=$(host_pids | head -n1)
port=
find_port() { port=$(listening_ports | head -n1); [ -n "$port" ]; }
poll 30 find_port || fail "the started host listens on no loopback port"
curl -sS --max-time 20 -o "$work/page.html" -w '%{http_code}' "http://127.0.0.1:$port/" >"$work/status" ||
    fail "no answer from the host on port $port"
[ "$(cat "$work/status")" = 200 ] || fail "/ answered $(cat "$work/status")"
if [ -f "$web/jogar.html" ]; then
    cmp -s "$work/page.html" "$web/jogar.html" || fail "/ is not the built page"
fi
ok "reinstall restored everything; playing started the host, serving / on port $port"

# --- 3. install while the host runs ----------------------------------------------
start_setup "$installer"
answer "install question (host running)" "Instalar Tramont" Return
answer "write failure" "Instalar Tramont" Return
expect_exit "install while the host runs" 1
cmp -s "$folder/Tramontilia.exe" "$host" || fail "the failed install changed the running host's file"
ok "installing while the host runs shows the write failure and ends with code 1"

kill "$pid"
poll 30 eval '! host_running' || fail "the host did not end"

# --- 4. uninstall ----------------------------------------------------------------
uninstall "uninstall"
ok "uninstall removed shortcuts, key, host, and then the uninstaller and the folder"

# --- 5. a folder name cmd.exe would misread -------------------------------------
# The local application data folder moves under a name with %var%, !var!,
# & ^ ( ) in it; a command that carried the paths in its text would expand
# or split them and leave the folder behind.
odd_parent="C:\\users\\$user\\Tramo %WINDIR% & (x) ^ !PATH! 100%"
wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' \
    /v "Local AppData" /t REG_SZ /d "$odd_parent" /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders' \
    /v "Local AppData" /t REG_SZ /d "$odd_parent" /f >/dev/null 2>&1
mkdir -p "$profile/Tramo %WINDIR% & (x) ^ !PATH! 100%"
win_folder="$odd_parent\\Tramontilia"
folder="$profile/Tramo %WINDIR% & (x) ^ !PATH! 100%/Tramontilia"
start_setup "$installer"
answer "install question (odd folder)" "Instalar Tramont" Return
answer "play-now question (odd folder)" "Instalar Tramont" Tab Return
expect_exit "install (odd folder)" 0
[ -f "$folder/Tramontilia.exe" ] || fail "the odd local application data folder was not used"
check_installed "install (odd folder)"
uninstall "uninstall (odd folder)"
[ -d "$profile/Tramo %WINDIR% & (x) ^ !PATH! 100%" ] || fail "the parent of the install folder went too"
ok "an install folder under '$odd_parent' is removed exactly"

echo "ok: setup driver end to end under Wine in $(($(date +%s) - began)) s"
