#!/usr/bin/env bash
# An installed or unpacked game host, run from another folder, serves the
# built page and asks xdg-open (a stand-in here, so no desktop browser
# opens) to show its address; then it is stopped.
# usage: linux/tests/serves_page.sh <host program> <the built jogar.html>
set -euo pipefail
host=$1 page=$2

work=$(mktemp -d)
host_pid=
# The host ends by the signal, so waiting for it fails: that is no failure.
cleanup() {
    if [ -n "$host_pid" ]; then
        kill "$host_pid" 2>/dev/null || true
        wait "$host_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
    echo "FAIL: $host: $*"
    exit 1
}

mkdir "$work/bin"
printf '#!/bin/sh\necho "$@" >>"%s/opened"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
(cd / && PATH="$work/bin:$PATH" exec "$host" >"$work/out" 2>&1) &
host_pid=$!
url=
for _ in $(seq 100); do
    url=$(grep -o 'http://127\.0\.0\.1:[0-9]*/' "$work/out" | head -n1) && break
    kill -0 "$host_pid" 2>/dev/null || fail "the host ended: $(cat "$work/out")"
    sleep 0.1
done
[ -n "$url" ] || fail "the host printed no address: $(cat "$work/out")"
curl -sf "$url" -o "$work/page.html" || fail "no answer at $url"
cmp -s "$work/page.html" "$page" || fail "the page served differs from the built one"
for _ in $(seq 50); do [ -s "$work/opened" ] && break; sleep 0.1; done
[ "$(cat "$work/opened" 2>/dev/null)" = "$url" ] || fail "xdg-open was not asked for $url"
echo "ok: $host serves the page at $url and opens it"
