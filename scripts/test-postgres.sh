#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests: initdb and pg_ctl as an unprivileged user, a
# Unix socket in a temporary folder, no TCP port, trust authentication on that socket only.
#
#   scripts/test-postgres.sh start   prints, for `eval`:
#       ZOLVAR_TEST_PG='postgresql:///postgres?host=<socket dir>&user=zolvar'
#       ZOLVAR_TEST_PG_DIR=<folder holding the cluster and the socket>
#   scripts/test-postgres.sh stop DIR   stops that cluster and removes its folder
#
# Prints nothing and exits 0 when the server programs are not installed: the tests then run on
# SQLite only and say so. The role `zolvar` is the cluster's superuser; the tests make one
# database each and drop it again.
set -uo pipefail

say() { echo "test-postgres: $*" >&2; }

bindir=$(pg_config --bindir 2>/dev/null || true)
[ -n "$bindir" ] && [ -x "$bindir/initdb" ] || bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ] || [ ! -x "$bindir/pg_ctl" ]; then
    [ "${1:-}" = start ] && say "no PostgreSQL server programs; server tests are skipped"
    exit 0
fi

# The server refuses to run as root: as root, run it as `nobody`.
as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u nobody -- "$@"
    else
        "$@"
    fi
}

case "${1:-}" in
start)
    dir=$(mktemp -d /tmp/zolvar-pg.XXXXXX) || exit 1
    chmod 755 "$dir"
    mkdir "$dir/data"
    [ "$(id -u)" -eq 0 ] && chown nobody "$dir" "$dir/data"
    if ! as_owner "$bindir/initdb" -D "$dir/data" -U zolvar --auth=trust -E UTF8 --no-locale \
            >"$dir/initdb.log" 2>&1; then
        say "initdb failed:"; cat "$dir/initdb.log" >&2
        rm -rf "$dir"; exit 1
    fi
    # Small and quick: the tests make many short-lived databases; fsync stays on, as a shop's
    # server would have it, because the tests check what survives.
    if ! as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
            -o "-c listen_addresses='' -k $dir -c max_connections=200 -c shared_buffers=32MB" \
            start >/dev/null 2>&1; then
        say "the server did not start:"; cat "$dir/server.log" >&2
        rm -rf "$dir"; exit 1
    fi
    echo "ZOLVAR_TEST_PG='postgresql:///postgres?host=$dir&user=zolvar'"
    echo "ZOLVAR_TEST_PG_DIR=$dir"
    ;;
stop)
    dir=${2:-}
    [ -n "$dir" ] && [ -d "$dir/data" ] || exit 0
    as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    rm -rf "$dir"
    ;;
*)
    say "usage: $0 start | stop DIR"; exit 2 ;;
esac
