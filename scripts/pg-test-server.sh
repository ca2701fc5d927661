#!/usr/bin/env bash
# Starts or stops a throw-away PostgreSQL server for the tests and benchmarks, listening only on a
# socket in FOLDER, with one role "tavrin" (password "tavrin-test") that may create databases.
#   pg-test-server.sh start FOLDER PORT [server option...]    pg-test-server.sh stop FOLDER
#   pg-test-server.sh halt FOLDER / resume FOLDER: the server goes away and comes back, data kept.
# The server refuses to run as root: as root it runs as the system's "postgres" user.
set -euo pipefail
action="$1"
folder="$2"
bindir="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
if [ -z "$bindir" ]; then
    echo "PostgreSQL is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
fi
as_server() {
    if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "$action" in
start)
    port="$3"
    shift 3
    if [ -f "$folder/data/postmaster.pid" ]; then
        as_server "$bindir/pg_ctl" -D "$folder/data" -m immediate stop >/dev/null 2>&1 || true
    fi
    rm -rf "$folder"
    mkdir -p "$folder"
    echo "tavrin-test" >"$folder/password"
    if [ "$(id -u)" -eq 0 ]; then chown -R postgres "$folder"; fi
    as_server "$bindir/initdb" -D "$folder/data" -U tavrin --pwfile="$folder/password" \
        --auth=scram-sha-256 -E UTF8 --locale=C >"$folder/initdb.log"
    echo "-k $folder -p $port -c listen_addresses='' -c max_connections=200 $*" >"$folder/options"
    as_server "$bindir/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 60 -o "$(cat "$folder/options")" \
        start >/dev/null
    ;;
halt)
    as_server "$bindir/pg_ctl" -D "$folder/data" -m fast -w stop >/dev/null
    ;;
resume)
    as_server "$bindir/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 60 -o "$(cat "$folder/options")" \
        start >/dev/null
    ;;
stop)
    if [ -f "$folder/data/postmaster.pid" ]; then
        as_server "$bindir/pg_ctl" -D "$folder/data" -m fast -w stop >/dev/null
    fi
    rm -rf "$folder"
    ;;
*)
    echo "usage: $0 start FOLDER PORT [option...] | stop FOLDER | halt FOLDER | resume FOLDER" >&2
    exit 2
    ;;
esac
