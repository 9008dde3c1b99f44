#!/usr/bin/env bash
# Requests per second and latency of GET / on loopback: the game host
# against nginx serving the same assembled files from disk, measured in the
# same run, one fresh connection per request (Connection: close); then the
# host with silent clients connected (IDLE of them, 200 unless set).
# usage: bench/http.sh [build dir]   (needs: apt-get install wrk nginx-light)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
duration=${DURATION:-5s}
for tool in wrk nginx; do
  command -v "$tool" >/dev/null || { echo "needs $tool (apt-get install wrk nginx-light)"; exit 1; }
done

work=$(mktemp -d)
cleanup() {
  [ -n "${host_pid:-}" ] && kill "$host_pid" 2>/dev/null
  [ -f "$work/nginx.pid" ] && kill "$(cat "$work/nginx.pid")" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The host, with a stand-in xdg-open so no browser opens.
printf '#!/bin/sh\nexit 0\n' >"$work/xdg-open"; chmod +x "$work/xdg-open"
PATH="$work:$PATH" "$build/host/tramontilia" >"$work/host.out" &
host_pid=$!
for _ in $(seq 50); do grep -q '<<<' "$work/host.out" 2>/dev/null && break; sleep 0.1; done
host_port=$(grep -oE '127\.0\.0\.1:[0-9]+' "$work/host.out" | head -n1 | cut -d: -f2)

nginx_port=$(( host_port == 17990 ? 17991 : 17990 ))
cat >"$work/nginx.conf" <<CONF
daemon on;
pid $work/nginx.pid;
worker_processes auto;
error_log $work/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  types { text/html html; }
  server {
    listen 127.0.0.1:$nginx_port;
    root $build/web;
    index jogar.html;
    add_header Cache-Control no-cache;
    keepalive_timeout 0;
  }
}
CONF
nginx -c "$work/nginx.conf" -p "$work"
sleep 0.3
size=$(stat -c %s "$build/web/jogar.html")
curl -s "http://127.0.0.1:$nginx_port/" | cmp -s - "$build/web/jogar.html" || { echo "nginx does not serve the page"; exit 1; }
curl -s "http://127.0.0.1:$host_port/" | cmp -s - "$build/web/jogar.html" || { echo "the host does not serve the page"; exit 1; }

measure() {  # url connections -> "rps p50 p90 p99"
  wrk -t4 -c"$2" -d"$duration" --latency -H 'Connection: close' "$1" 2>&1 | awk '
    /Requests\/sec/ { rps = $2 }
    $1 == "50%" { p50 = $2 } $1 == "90%" { p90 = $2 } $1 == "99%" { p99 = $2 }
    END { print rps, p50, p90, p99 }'
}

echo "GET / ($size bytes), Connection: close, $duration per run, $(nproc) cores"
printf '%-6s %-12s %10s %10s %10s %10s\n' conns server req/s p50 p90 p99
for c in 8 64; do
  read -r h_rps h50 h90 h99 < <(measure "http://127.0.0.1:$host_port/" "$c")
  read -r n_rps n50 n90 n99 < <(measure "http://127.0.0.1:$nginx_port/" "$c")
  printf '%-6s %-12s %10s %10s %10s %10s\n' "$c" tramontilia "$h_rps" "$h50" "$h90" "$h99"
  printf '%-6s %-12s %10s %10s %10s %10s\n' "$c" nginx "$n_rps" "$n50" "$n90" "$n99"
  awk -v a="$h_rps" -v b="$n_rps" -v c="$c" 'BEGIN { printf "%-6s ratio host/nginx req/s: %.2f\n", c, a / b }'
done

# The host's cost of clients that connect and say nothing: its threads and
# memory while they are held, a request's time meanwhile (median of 5), and
# its threads once the request deadline has passed.
idle=${IDLE:-200}
status() { awk -v k="$1:" '$1 == k { print $2 ($3 == "kB" ? " kB" : "") }' "/proc/$host_pid/status"; }
idle_fds=()
for _ in $(seq "$idle"); do exec {fd}<>"/dev/tcp/127.0.0.1/$host_port"; idle_fds+=("$fd"); done
sleep 0.5
times=$(for _ in 1 2 3 4 5; do curl -s -o /dev/null -w '%{time_total}\n' "http://127.0.0.1:$host_port/"; done |
        sort -n | sed -n 3p | awk '{ printf "%.2fms", $1 * 1000 }')
echo "$idle idle connections held: threads $(status Threads), virtual $(status VmSize), resident $(status VmRSS), GET / $times"
sleep 12
echo "12 s later: threads $(status Threads)"
for fd in "${idle_fds[@]}"; do exec {fd}<&-; done
