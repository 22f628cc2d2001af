#!/usr/bin/env bash
# pg_cluster.sh: starts or stops the throwaway PostgreSQL cluster the server tests share.
#   pg_cluster.sh start STATE_DIR   -> writes STATE_DIR/url (postgresql://...) once it accepts connections
#   pg_cluster.sh stop STATE_DIR
# The cluster lives in a temporary folder on a free loopback port; no system service is used.
# initdb refuses to run as root, so as root the cluster runs as the user "nobody".
# Tests run it without fsync (speed); TAVORA_PG_FSYNC=on (the benchmark) makes commits durable.
set -euo pipefail
cmd=$1
state=$2
bin=/usr/lib/postgresql/15/bin
mkdir -p "$state"
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi
}
case "$cmd" in
  start)
    if [ -f "$state/dir" ]; then "$0" stop "$state" || true; fi
    dir=$(mktemp -d /tmp/tavora-pg-XXXXXX)
    [ "$(id -u)" -eq 0 ] && chown nobody "$dir"
    echo "$dir" > "$state/dir"
    as_owner "$bin/initdb" -D "$dir/data" -A trust -U tavora -E UTF8 --no-sync >"$dir/initdb.log" 2>&1
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=${TAVORA_PG_FSYNC:-off} -c max_connections=300 -c shared_buffers=64MB" \
      start >/dev/null
    echo "postgresql://tavora@127.0.0.1:$port/postgres" > "$state/url"
    ;;
  stop)
    [ -f "$state/dir" ] || exit 0
    dir=$(cat "$state/dir")
    as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    rm -rf "$dir" "$state/dir" "$state/url"
    ;;
  *) echo "usage: $0 start|stop STATE_DIR" >&2; exit 2 ;;
esac
