#!/usr/bin/env bash
# The question window restored from maximised by a double-click on its title bar, under
# openbox, on 1024x768 and 1366x768: its frame must stay on the screen, or the tool bar at
# its bottom cannot be reached. Usage: restore.sh PROGRAM BANK_TOOL
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/desktop.sh"
program=$1
tool=$2
work=$(mktemp -d)
trap 'desktop_stop; rm -rf "$work"' EXIT
"$tool" build "$here/fixture.txt" -o "$work/Vemsa.dat"
cp "$program" "$work/vemsa"
export HOME="$work" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
# desktop.sh's openbox has no mouse bindings; this one restores on a title bar double-click.
cat >"$work/rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <desktops><number>1</number></desktops>
  <mouse><doubleClickTime>500</doubleClickTime><context name="Titlebar">
    <mousebind button="Left" action="DoubleClick"><action name="ToggleMaximize"/></mousebind>
  </context></mouse>
</openbox_config>
XML
geometry() {  # x y width height of a window
    xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
        /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}
status=0
for size in 1024x768 1366x768; do
    desktop_start "$size"
    kill "$desktop_wm" && wait "$desktop_wm" 2>/dev/null || true
    openbox --sm-disable --config-file "$work/rc.xml" >/dev/null 2>&1 &
    desktop_wm=$!
    sleep 1
    (cd "$work" && ./vemsa >"$work/vemsa.log" 2>&1) &
    app=$!
    sleep 3
    xdotool key alt+s  # Start
    sleep 3
    w=$(xdotool getactivewindow)
    xdotool mousemove $(( ${size%x*} / 2 )) 8 click --repeat 2 --delay 100 1
    sleep 2
    frame=$(xwininfo -tree -id "$w" | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
    read -r x y fw fh <<<"$(geometry "$frame")"
    sw=${size%x*} sh=${size#*x}
    if xprop -id "$w" _NET_WM_STATE | grep -q MAXIMIZED; then
        echo "$size: the window was not restored"; status=1
    elif (( x < 0 || y < 0 || x + fw > sw || y + fh > sh )); then
        echo "$size: the restored frame ${fw}x${fh}+${x}+${y} leaves the screen"; status=1
    else
        echo "$size: the restored frame ${fw}x${fh}+${x}+${y} is on the screen"
    fi
    kill "$app" 2>/dev/null; wait "$app" 2>/dev/null || true
    desktop_stop
done
exit $status
