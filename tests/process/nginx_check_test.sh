#!/usr/bin/env bash
# velkarin-cli check through a real web server: nginx (Debian's nginx-light)
# as a reverse proxy in front of the query stand-in, allowing each client few
# connections at a time (limit_conn), a few requests per kept-alive
# connection and a short keep-alive time-out, so the check meets what a real
# service does: refused requests, connections closed under it.
#   1. 300 plates, limit_conn 2: every row answered (none failed), at most two
#      requests in flight at the stand-in.
#   2. 40 plates, limit_conn 1 answered 429: the run slows down (the log's
#      lines are printed), asks the refused plates again, and still no row
#      fails; at most two in flight.
# nginx runs in the foreground (daemon off) on a free loopback port, with its
# prefix, pid, logs and temporary folders in this test's own folder, and is
# ended by the test on every way out.
#   nginx_check_test.sh CLI SERVICES
set -u
cli=$1
services=$2
nginx=${NGINX:-/usr/sbin/nginx}
# A home and scratch folder of the test's own, and fail().
source "$(dirname "$0")/scratch_program.sh" "$cli" nginx-check-test
trap 'kill "${proxy:-}" "${server:-}" 2>/dev/null; wait 2>/dev/null; rm -rf "$scratch"' EXIT
[[ -x $nginx ]] || fail "no nginx at $nginx (Debian package nginx-light)"

coproc SERVER { exec "$services" --port 0 --query-ending 7=已占用 --latency-ms 5 2>"$scratch/services.log"; }
server=$SERVER_PID
read -r -t 60 banner <&"${SERVER[0]}" || fail "the stand-in did not start"
base=${banner##* }
stats() { curl -s "$base/query/stats"; }

# Starts nginx with at most LIMIT connections per client, refused with STATUS,
# on a free loopback port (tried until one binds); sets proxy and front.
start_nginx() {
  local limit=$1 status=$2 port tries
  [[ -n ${proxy:-} ]] && { kill "$proxy"; wait "$proxy" 2>/dev/null; }
  proxy=
  mkdir -p "$scratch/nginx/temp" "$scratch/nginx/logs"
  for tries in $(seq 1 20); do
    port=$((20000 + RANDOM % 40000))
    # As root (the CI), nginx would switch its worker to "nobody", which may
    # not read this folder: the worker stays the user that starts it.
    local user=
    [[ $(id -u) -eq 0 ]] && user="user root;"
    cat >"$scratch/nginx/nginx.conf" <<CONF
$user
daemon off;
worker_processes 1;
pid $scratch/nginx/nginx.pid;
error_log $scratch/nginx-error.log info;
events { worker_connections 64; }
http {
  access_log $scratch/nginx-access.log;
  client_body_temp_path $scratch/nginx/temp/body;
  proxy_temp_path $scratch/nginx/temp/proxy;
  fastcgi_temp_path $scratch/nginx/temp/fastcgi;
  uwsgi_temp_path $scratch/nginx/temp/uwsgi;
  scgi_temp_path $scratch/nginx/temp/scgi;
  limit_conn_zone \$binary_remote_addr zone=perclient:1m;
  keepalive_requests 3;
  keepalive_timeout 1s;
  server {
    listen 127.0.0.1:$port;
    location / {
      limit_conn perclient $limit;
      limit_conn_status $status;
      proxy_pass $base;
    }
  }
}
CONF
    "$nginx" -p "$scratch/nginx" -c "$scratch/nginx/nginx.conf" 2>>"$scratch/nginx-start.log" &
    proxy=$!
    # Up when it answers (any status); a port already taken ends it at once.
    local i
    for i in $(seq 1 100); do
      if curl -s -o /dev/null "http://127.0.0.1:$port/"; then front=http://127.0.0.1:$port; return 0; fi
      kill -0 "$proxy" 2>/dev/null || break
      timeout 0.1 tail --pid="$proxy" -f /dev/null
    done
    kill "$proxy" 2>/dev/null; wait "$proxy" 2>/dev/null; proxy=
  done
  fail "nginx did not start"
}

plates() {  # COUNT plates 粤B1xxxx
  local i
  for i in $(seq 10000 $((10000 + $1 - 1))); do echo "粤B$i"; done
}
check() {  # NAME COUNT: a check through nginx
  plates "$2" >"$scratch/$1.plates"
  VELKARIN_QUERY_TOKEN=tok "$cli" check --service "$front/query" --account demo "$scratch/$1.plates" \
    >"$scratch/$1.out" 2>"$scratch/$1.log"
}
in_flight() { stats | sed -n 's/.*"mostInFlight":\([0-9]*\).*/\1/p'; }

# 1. A few hundred plates, two connections per client.
start_nginx 2 503
check many 300 || fail "check through nginx (limit_conn 2) failed: $(tail -n 3 "$scratch/many.log")"
[[ $(wc -l <"$scratch/many.out") -eq 300 ]] || fail "not 300 rows"
grep -q $'\t失败$' "$scratch/many.out" && fail "a row failed: $(grep $'\t失败$' "$scratch/many.out" | head -n 3)"
[[ $(grep -c $'7\t由外部导入\t占用$' "$scratch/many.out") -eq 30 ]] || fail "the taken plates are not the 30 ending in 7"
[[ $(in_flight) -le 2 ]] || fail "more than two in flight: $(stats)"
echo "300 plates through nginx (limit_conn 2): none failed, $(stats)"

# 2. One connection per client, refused with 429: the run slows down.
start_nginx 1 429
check slow 40 || fail "check through nginx (limit_conn 1, 429) failed: $(tail -n 3 "$scratch/slow.log")"
grep -q $'\t失败$' "$scratch/slow.out" && fail "a row failed: $(grep $'\t失败$' "$scratch/slow.out" | head -n 3)"
refused=$(grep -c '" 429 ' "$scratch/nginx-access.log")
[[ $refused -ge 1 ]] || fail "nginx refused nothing with 429"
grep -q '查询服务要求稍候：.*（HTTP 429）' "$scratch/slow.log" || fail "the log does not tell the slow-down"
[[ $(in_flight) -le 2 ]] || fail "more than two in flight: $(stats)"
echo "40 plates through nginx (limit_conn 1, 429): none failed, nginx refused $refused requests, $(stats)"
echo "the check's log:"
cat "$scratch/slow.log"
