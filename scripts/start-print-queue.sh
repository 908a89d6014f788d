#!/usr/bin/env bash
# Makes a real print queue for the tests: the CUPS queue ZolvarPDF, whose printer is the
# cups-pdf backend writing every job as a PDF file into one known directory. Prints
#   ZOLVAR_TEST_PRINTER=ZolvarPDF
#   ZOLVAR_TEST_PRINTER_OUT=<directory of the PDF files>
# for `eval`. Idempotent and quick when the queue is there already. Prints nothing and exits 0
# when CUPS or cups-pdf is not installed or we are not root: the tests then print to Qt's PDF
# output instead.
set -uo pipefail

QUEUE=ZolvarPDF
OUT=/var/spool/cups-pdf/zolvar
# cups-pdf reads /etc/cups/cups-pdf-<NAME>.conf for the device URI cups-pdf:/<NAME>, so the
# queue has its own output directory and the machine's other PDF queues are left alone.
CONF=/etc/cups/cups-pdf-$QUEUE.conf
URI=cups-pdf:/$QUEUE

[ "$(id -u)" -eq 0 ] || exit 0
command -v cupsd >/dev/null 2>&1 || [ -x /usr/sbin/cupsd ] || exit 0
command -v lpadmin >/dev/null 2>&1 || [ -x /usr/sbin/lpadmin ] || exit 0
command -v lpstat >/dev/null 2>&1 || exit 0
[ -x /usr/lib/cups/backend/cups-pdf ] || exit 0
PATH=$PATH:/usr/sbin

say() { echo "start-print-queue: $*" >&2; }

mkdir -p "$OUT"
chmod 1777 "$OUT"
if [ ! -f "$CONF" ] || ! grep -qx "Out $OUT" "$CONF"; then
    cat > "$CONF" <<EOF
# The queue $QUEUE of Zolvar's tests (scripts/start-print-queue.sh): every job, whoever sends
# it, lands in one directory, named after the job.
Out $OUT
AnonDirName $OUT
Label 1
EOF
fi

# The scheduler: a system without systemd has none running; cupsd goes to the background by
# itself once it listens.
if ! lpstat -r 2>/dev/null | grep -q "is running"; then
    mkdir -p /run/cups
    # A failed start may be another run of this script winning the race: wait for an answer
    # either way.
    cupsd || say "cupsd did not start"
    for _ in $(seq 1 100); do
        lpstat -r 2>/dev/null | grep -q "is running" && break
        sleep 0.1
    done
    if ! lpstat -r 2>/dev/null | grep -q "is running"; then
        say "cupsd does not answer"
        exit 0
    fi
fi

if ! lpstat -v "$QUEUE" 2>/dev/null | grep -q "$URI"; then
    # The PPD that comes with cups-pdf, as lpinfo lists it.
    model=$(lpinfo -m 2>/dev/null | awk '/CUPS-PDF/ { print $1; exit }')
    if [ -z "$model" ]; then
        say "no cups-pdf driver in lpinfo -m"
        exit 0
    fi
    if ! lpadmin -p "$QUEUE" -E -v "$URI" -m "$model" -o printer-error-policy=abort-job >/dev/null; then
        say "lpadmin could not add $QUEUE"
        exit 0
    fi
fi
# A queue stopped by an earlier failed job takes jobs again.
cupsenable "$QUEUE" 2>/dev/null || true
cupsaccept "$QUEUE" 2>/dev/null || true

echo "ZOLVAR_TEST_PRINTER=$QUEUE"
echo "ZOLVAR_TEST_PRINTER_OUT=$OUT"
