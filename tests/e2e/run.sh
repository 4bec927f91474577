#!/usr/bin/env bash
# End-to-end runs of the real program under Xvfb, driven through AT-SPI.
# Usage: run.sh PROGRAM BANK_TOOL [--installed]
#   PROGRAM is run from a scratch folder with the fixture bank beside it, then with a damaged
#   bank; with --installed, PROGRAM is the installed launcher and runs on its own bank.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$1
tool=$2
mode=${3:-}
work=$(mktemp -d)
xvfb=""
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
shots=${E2E_SHOTS:-$work}

# A display of our own: Xvfb picks a free number and writes it once it is ready.
# -noreset: by default the server resets when its last client leaves, and a program
# connecting during that reset is refused, which would fail the next run at random.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "e2e: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"

drive() {
    # Each run gets its own bus and ends everything it started.
    timeout 180 dbus-run-session -- /usr/bin/python3 "$here/e2e.py" --shots "$shots" "$@" 2>&1 |
        grep -v -e 'dbus-daemon\[' -e 'XDG_RUNTIME_DIR' -e 'SpiRegistry daemon'
}

if [ "$mode" = "--installed" ]; then
    drive "$program"
    exit
fi
"$tool" build "$here/fixture.txt" -o "$work/Vemsa.dat"
cp "$program" "$work/vemsa"
drive --fixture "$work/vemsa"

mkdir "$work/damaged"
cp "$program" "$work/damaged/vemsa"
head -c 40 "$work/Vemsa.dat" > "$work/damaged/Vemsa.dat"
drive --damaged "$work/damaged/vemsa"
