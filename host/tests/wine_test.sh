#!/usr/bin/env bash
# Tramontilia.exe under Wine (throw-away prefix, no display) must answer "/"
# on loopback with the built page, byte for byte, also to a request larger
# than its first read; and host_inherit_check.exe, built beside it, must show
# that a process the host starts inherits none of its sockets; and a silent
# client must be closed at the request deadline.
# usage: host/tests/wine_test.sh <Tramontilia.exe> <built web dir>
set -euo pipefail
exe=$1 web=$2
work=$(mktemp -d)
# winebrowser is switched off: the host must not open a real browser here.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe,winebrowser.exe=d" HOME=$work
unset DISPLAY
cleanup() { [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; wineserver -k 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

wine wineboot -i >/dev/null 2>&1 && wineserver -w
wine "$exe" >"$work/out.txt" 2>/dev/null &
pid=$!
port=
for _ in $(seq 1 150); do
  port=$(grep -aoE 'http://127\.0\.0\.1:[0-9]+/' "$work/out.txt" | head -n1 | sed -E 's|.*:([0-9]+)/|\1|' || true)
  [ -n "$port" ] && break
  sleep 0.2
done
if [ -z "$port" ]; then echo "FAIL: no address printed"; cat "$work/out.txt"; exit 1; fi
curl -sS --max-time 20 -D "$work/head.txt" -o "$work/body.html" "http://127.0.0.1:$port/"
if ! cmp -s "$work/body.html" "$web/jogar.html"; then echo "FAIL: / is not the built page"; exit 1; fi
grep -q $'^Content-Type: text/html; charset=utf-8\r$' "$work/head.txt" || { echo "FAIL: header"; cat "$work/head.txt"; exit 1; }
tr -d '\r' <"$work/out.txt" | grep -qx '  Tramontilia: Vale dos Ventos' || { echo "FAIL: banner"; cat "$work/out.txt"; exit 1; }
echo "ok: Tramontilia.exe under Wine served / on port $port"

# 8 KB of cookies (shared by every port of 127.0.0.1): the rest of the
# request is still unread when the page has been sent.
cookie="Cookie: c=$(head -c 8192 /dev/zero | tr '\0' k)"
curl -sS --max-time 20 -H "$cookie" -o "$work/big.html" "http://127.0.0.1:$port/"
if ! cmp -s "$work/big.html" "$web/jogar.html"; then
  echo "FAIL: an 8 KB request got $(stat -c %s "$work/big.html") bytes, not the built page"; exit 1
fi
echo "ok: an 8 KB request got the whole page"

# A client that connects and says nothing is closed at the request deadline
# (10 s) instead of holding its thread for ever; meanwhile others are served.
exec 3<>"/dev/tcp/127.0.0.1/$port"
start=$(date +%s%N)
curl -sS --max-time 5 -o "$work/meanwhile.html" "http://127.0.0.1:$port/"
cmp -s "$work/meanwhile.html" "$web/jogar.html" || { echo "FAIL: a silent client kept the page from another"; exit 1; }
timeout 30 cat <&3 >/dev/null || true
waited=$(( ($(date +%s%N) - start) / 1000000 ))
exec 3<&-
if [ "$waited" -lt 9500 ] || [ "$waited" -gt 15000 ]; then
  echo "FAIL: a silent client was closed after $waited ms, not at the 10 s deadline"; exit 1
fi
echo "ok: a silent client was closed after $waited ms, and another was served meanwhile"

check="$(dirname "$exe")/host_inherit_check.exe"
if [ -e "$check" ]; then
  wine "$check" 2>/dev/null | tr -d '\r' || { echo "FAIL: sockets reach a started process"; exit 1; }
fi
