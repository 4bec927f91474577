#!/usr/bin/env bash
# End-to-end run of the question editor under Xvfb with a window manager, driven through
# AT-SPI: edit the sample bank, save it, check it with the bank tool, then start the
# program on it and find the new topic there; then, on a small bank, the ways of working
# that once lost or changed a teacher's work (keys in fields, an export's type, a change
# made on disk by the tool meanwhile).
# Usage: editor_run.sh EDITOR PROGRAM BANK_TOOL SAMPLE_BANK
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
editor=$1
program=$2
tool=$3
sample=$4
work=$(mktemp -d)
source "$here/desktop.sh"
trap 'desktop_stop; rm -rf "$work"' EXIT
desktop_start 1280x800

mkdir "$work/bank" "$work/program"
cp "$sample" "$work/bank/Vemsa.dat"
# A home of its own, so recent files and settings do not leak between runs.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$XDG_CONFIG_HOME"

desktop_drive /usr/bin/python3 "$here/editor_e2e.py" --shots "${E2E_SHOTS:-$work}" \
    ${E2E_PICTURES:+--pictures "$E2E_PICTURES"} edit "$editor" "$work/bank/Vemsa.dat"

# What the editor saved, as the bank tool reads it.
"$tool" dump "$work/bank/Vemsa.dat" >"$work/dump.txt"
python3 - "$work/dump.txt" <<'PY'
import sys
text = open(sys.argv[1], encoding="utf-8").read()
block = "= Kémia\n? Mi a víz képlete?\n+ H2O\n+ hidrogén-oxid\n- CO2\n"
if block not in text:
    sys.exit("e2e: the saved bank lacks the new topic as edited:\n" + text[-600:])
print("e2e: the dump of the saved bank holds the new topic, question and answers")
PY

# The program reads Vemsa.dat from its own folder.
cp "$program" "$work/program/vemsa"
cp "$work/bank/Vemsa.dat" "$work/program/Vemsa.dat"
desktop_drive /usr/bin/python3 "$here/editor_e2e.py" --shots "${E2E_SHOTS:-$work}" \
    program "$work/program/vemsa"

# A small bank of the tool's making, edited by keys as a teacher types them.
cat >"$work/kis.txt" <<'EOF'
= Próba
? Mennyi 1000+456?
+ 1456
- 1465
- 1546
- 9
? Második kérdés
+ igen
- nem
EOF
"$tool" build "$work/kis.txt" -o "$work/bank/kis.dat" >/dev/null
desktop_drive /usr/bin/python3 "$here/editor_e2e.py" --shots "${E2E_SHOTS:-$work}" \
    faults --tool "$tool" "$editor" "$work/bank/kis.dat"
