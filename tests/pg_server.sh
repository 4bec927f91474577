#!/usr/bin/env bash
# A throwaway PostgreSQL server from the distribution's package, for the results server's
# tests and benchmark: its own folder under /tmp, reached only through a Unix socket there
# (no port is taken), run as an ordinary user (nobody, when called as root).
#
#   pg_server.sh setup STATE [fast]   create and start; the folder's path goes to STATE
#   pg_server.sh stop DIR | start DIR stop or start it again (a test takes it away)
#   pg_server.sh cleanup STATE        stop and remove it
#
# "fast" turns off syncing to disk, for tests; the benchmark keeps the server's defaults.
# Connect with host=DIR dbname=vemsa user=postgres (trusted); other roles log in with a
# password (scram-sha-256), so that ~/.pgpass is what lets them in.
set -euo pipefail

bin=${PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)}
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
    echo "pg_server.sh: no PostgreSQL server binaries (install postgresql)" >&2
    exit 1
fi

as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u nobody -- "$@"
    else
        "$@"
    fi
}

start() {
    as_owner "$bin/pg_ctl" -D "$1/data" -l "$1/log" -w -t 60 start >/dev/null
}

stop() {
    [ -f "$1/data/postmaster.pid" ] || return 0
    as_owner "$bin/pg_ctl" -D "$1/data" -m fast -w -t 60 stop >/dev/null
}

case "${1:-}" in
setup)
    state=$2
    # A run killed before its cleanup leaves its server behind.
    "$0" cleanup "$state"
    dir=$(mktemp -d /tmp/vemsa-pg.XXXXXX)
    chmod 755 "$dir"
    [ "$(id -u)" -ne 0 ] || chown nobody "$dir"
    as_owner "$bin/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 \
        --no-sync >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    {
        echo "listen_addresses = ''"
        echo "unix_socket_directories = '$dir'"
        echo "max_connections = 60"
        if [ "${3:-}" = fast ]; then
            echo "fsync = off"
            echo "synchronous_commit = off"
            echo "full_page_writes = off"
        fi
    } >>"$dir/data/postgresql.conf"
    printf 'local all postgres trust\nlocal all all scram-sha-256\n' >"$dir/data/pg_hba.conf"
    start "$dir" || { cat "$dir/log" >&2; exit 1; }
    as_owner "$bin/createdb" -h "$dir" -U postgres vemsa
    echo "$dir" >"$state"
    ;;
start) start "$2" ;;
stop) stop "$2" ;;
cleanup)
    state=$2
    [ -f "$state" ] || exit 0
    dir=$(cat "$state")
    stop "$dir" || true
    case "$dir" in /tmp/vemsa-pg.*) rm -rf "$dir" ;; esac
    rm -f "$state"
    ;;
*)
    echo "usage: pg_server.sh setup STATE [fast] | start DIR | stop DIR | cleanup STATE" >&2
    exit 2
    ;;
esac
