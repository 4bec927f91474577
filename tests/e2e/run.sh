#!/usr/bin/env bash
# End-to-end runs of the real program on a desktop with a window manager, driven through
# AT-SPI. Usage: run.sh PROGRAM BANK_TOOL [--installed]
#   PROGRAM is run from a scratch folder with the fixture bank beside it, on three screens
#   (1280x800, 800x600, and 1920x1080 at scale 2), then with a damaged bank on 1024x768; with
#   --installed, PROGRAM is the installed launcher and runs on its own bank.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/desktop.sh"
program=$1
tool=$2
mode=${3:-}
work=$(mktemp -d)
trap 'desktop_stop; rm -rf "$work"' EXIT
shots=${E2E_SHOTS:-$work}

drive() {
    desktop_drive /usr/bin/python3 "$here/e2e.py" --shots "$shots" "$@"
}

if [ "$mode" = "--installed" ]; then
    desktop_start 1280x800
    drive "$program"
    exit
fi
"$tool" build "$here/fixture.txt" -o "$work/Vemsa.dat"
# Results go to the scratch folder, and each evaluation below must be found there.
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
cp "$program" "$work/vemsa"

desktop_start 1280x800
drive --fixture --time-out "$work/vemsa"
desktop_start 800x600
drive --fixture "$work/vemsa"
desktop_start 1920x1080
QT_SCALE_FACTOR=2 drive --fixture "$work/vemsa"

desktop_start 1024x768
mkdir "$work/damaged"
cp "$program" "$work/damaged/vemsa"
head -c 40 "$work/Vemsa.dat" > "$work/damaged/Vemsa.dat"
drive --damaged "$work/damaged/vemsa"

tests=$("$tool" results "$work/data/vemsa/eredmenyek.sqlite" --format csv | grep -c '^[0-9a-f]\{8\}-' || true)
[ "$tests" -ge 4 ] || { echo "e2e: $tests evaluated tests recorded, expected at least 4" >&2; exit 1; }
