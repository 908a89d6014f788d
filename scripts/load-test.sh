#!/usr/bin/env bash
# Load test: several processes post documents at once into one stock table, whose lines all
# fall on the same few stock rows; once on a PostgreSQL server, once on table files in a shared
# folder. Prints the lines posted per second for each, then checks that the stock agrees with
# the documents ("zolvar-admin check --stock") and with the sum of the posted lines.
#
#   scripts/load-test.sh [--build DIR] [--processes N] [--documents N] [--lines N] [--engines "server files"]
#
# The server is ZOLVAR_TEST_PG when set (an admin URI, as scripts/test-postgres.sh prints it),
# or a throwaway cluster started here. Exits non-zero when a check fails.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build processes=8 documents=150 lines=4 engines="server files"
while [ $# -gt 0 ]; do
    case "$1" in
    --build) build=$2; shift 2 ;;
    --processes) processes=$2; shift 2 ;;
    --documents) documents=$2; shift 2 ;;
    --lines) lines=$2; shift 2 ;;
    --engines) engines=$2; shift 2 ;;
    *) echo "load-test: unknown option $1" >&2; exit 2 ;;
    esac
done
admin=$(realpath "$build/zolvar-admin")
[ -x "$admin" ] || { echo "load-test: no $admin (build zolvar-admin first)" >&2; exit 2; }

work=$(mktemp -d /tmp/zolvar-load.XXXXXX)
pg_dir=""
cleanup() {
    [ -n "$pg_dir" ] && scripts/test-postgres.sh stop "$pg_dir"
    rm -rf "$work"
}
trap cleanup EXIT

if [[ " $engines " == *" server "* ]] && [ -z "${ZOLVAR_TEST_PG:-}" ]; then
    ZOLVAR_TEST_PG="" ZOLVAR_TEST_PG_DIR=""
    eval "$(scripts/test-postgres.sh start)"
    pg_dir=$ZOLVAR_TEST_PG_DIR
    if [ -z "$ZOLVAR_TEST_PG" ]; then
        echo "load-test: no PostgreSQL server here; table files only" >&2
        engines=${engines//server/}
    fi
fi

# One input per process: receipts and sales in turn, every line on one of five goods at one
# price pair, so every process writes the same five stock rows all the time.
make_input() { # $1 = process number
    python3 - "$1" "$documents" "$lines" <<'PY'
import json, sys
p, documents, lines = (int(a) for a in sys.argv[1:])
for d in range(documents):
    receipt = d % 2 == 0
    doc = {"kind": "receipt" if receipt else "sale", "lines": []}
    if receipt:
        doc["IIN:PRV_IDX"] = 2
    for k in range(lines):
        name = "Товар %d" % ((p + d + k) % 5)
        qty = 1 + (p * 7 + d * 3 + k) % 9
        if receipt:
            doc["lines"].append({"INC:NAME": name, "INC:PRICE": 10.5, "INC:PRICE1": 15.75, "INC:CALC": qty})
        else:
            doc["lines"].append({"DEC:NAME": name, "DEC:PRICE_IN": 10.5, "DEC:PRICE_OUT": 15.75, "DEC:CALC": qty})
    print(json.dumps(doc, ensure_ascii=False))
PY
}

# The stock each goods should have from the documents a run reports posted ("LINE kind ID").
expected_stock() { # $1 = folder with in.N and out.N
    python3 - "$1" "$processes" <<'PY'
import json, sys, collections
folder, processes = sys.argv[1], int(sys.argv[2])
stock = collections.Counter()
for p in range(processes):
    docs = open(f"{folder}/in.{p}", encoding="utf-8").read().splitlines()
    for line in open(f"{folder}/out.{p}", encoding="utf-8"):
        number = int(line.split()[0])
        doc = json.loads(docs[number - 1])
        for l in doc["lines"]:
            if doc["kind"] == "receipt":
                stock[l["INC:NAME"]] += l["INC:CALC"]
            else:
                stock[l["DEC:NAME"]] -= l["DEC:CALC"]
for name in sorted(stock):
    print(name, stock[name])
PY
}

actual_stock() { # $1 = working directory
    (cd "$1" && "$admin" --year 2026 dump VINAP) | python3 -c '
import json, sys, collections
stock = collections.Counter()
for line in sys.stdin:
    r = json.loads(line)
    stock[r["VIN:NAME"]] += r["VIN:CALC"]
for name in sorted(stock):
    print(name, int(stock[name]) if stock[name] == int(stock[name]) else stock[name])'
}

status=0
for engine in $engines; do
    wd=$work/$engine
    "$admin" init "$wd" >/dev/null
    (cd "$wd" && printf '%s\n' '{"PRI:NAME_IDX":1,"PRI:NAME":"ПРОЧИЕ"}' '{"PRI:NAME_IDX":2,"PRI:NAME":"ООО Опт"}' |
        "$admin" --year 2026 load PRIVAT >/dev/null)
    if [ "$engine" = server ]; then
        db="zolvar_load_$$"
        psql "$ZOLVAR_TEST_PG" -qc "SET client_min_messages = warning" -c "DROP DATABASE IF EXISTS $db" -c "CREATE DATABASE $db" >/dev/null
        uri=${ZOLVAR_TEST_PG/\/postgres\?/\/$db?}
        (cd "$wd" && "$admin" migrate --to "$uri" >/dev/null 2>&1)
    fi
    for p in $(seq 0 $((processes - 1))); do make_input "$p" >"$wd/in.$p"; done
    start=$(date +%s.%N)
    pids=()
    for p in $(seq 0 $((processes - 1))); do
        (cd "$wd" && "$admin" --year 2026 post <"in.$p" >"out.$p" 2>"err.$p") &
        pids+=($!)
    done
    failed=0
    for pid in "${pids[@]}"; do wait "$pid" || failed=$((failed + 1)); done
    end=$(date +%s.%N)
    posted_docs=$(cat "$wd"/out.* | wc -l)
    posted_lines=$((posted_docs * lines))
    refused=$(cat "$wd"/err.* | grep -c . || true)
    rate=$(python3 -c "print(round($posted_lines / ($end - $start)))")
    printf '%-7s %d processes: %d documents, %d lines in %.1f s: %s lines/s (%d documents refused)\n' \
        "$engine" "$processes" "$posted_docs" "$posted_lines" "$(python3 -c "print($end - $start)")" "$rate" "$refused"
    check=$(cd "$wd" && "$admin" --year 2026 check --stock 2>&1) || true
    echo "        check --stock: $check"
    if ! grep -q " 0 differ" <<<"$check"; then status=1; fi
    if [ "$(expected_stock "$wd")" = "$(actual_stock "$wd")" ]; then
        echo "        stock = sum of the posted lines"
    else
        echo "        stock differs from the sum of the posted lines:"
        diff <(expected_stock "$wd") <(actual_stock "$wd") | sed 's/^/        /'
        status=1
    fi
    if [ "$engine" = server ]; then
        psql "$ZOLVAR_TEST_PG" -qc "DROP DATABASE IF EXISTS $db WITH (FORCE)" >/dev/null 2>&1 || true
    fi
done
exit $status
