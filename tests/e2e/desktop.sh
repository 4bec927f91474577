# Sourced by the end-to-end scripts: a desktop of our own, as a user has one: Xvfb with a
# window manager (openbox, so windows get frames, a work area and focus as on a real
# desktop), and a helper that runs a driver on a D-Bus session of its own.
#
#   desktop_start [WIDTHxHEIGHT]   starts Xvfb and openbox, exports DISPLAY
#   desktop_stop                   ends both; call it from the caller's EXIT trap
#   desktop_drive CMD...           runs CMD inside a fresh D-Bus session, with a timeout,
#                                  filtering the bus daemons' chatter
# Requires: Xvfb, openbox, xprop, dbus-run-session.

desktop_xvfb=""
desktop_wm=""
desktop_dir=""

desktop_stop() {
    [ -n "$desktop_wm" ] && kill "$desktop_wm" 2>/dev/null && wait "$desktop_wm" 2>/dev/null
    [ -n "$desktop_xvfb" ] && kill "$desktop_xvfb" 2>/dev/null && wait "$desktop_xvfb" 2>/dev/null
    [ -n "$desktop_dir" ] && rm -rf "$desktop_dir"
    desktop_wm=""
    desktop_xvfb=""
    desktop_dir=""
    return 0
}

desktop_start() {
    local size=${1:-1280x800}
    desktop_stop
    desktop_dir=$(mktemp -d)
    # Xvfb picks a free display number and writes it once it is ready. -noreset: by
    # default the server resets when its last client leaves, and a program connecting
    # during that reset is refused.
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$desktop_dir/display" \
        2>/dev/null &
    desktop_xvfb=$!
    local _
    for _ in $(seq 100); do
        [ -s "$desktop_dir/display" ] && break
        sleep 0.1
    done
    [ -s "$desktop_dir/display" ] || { echo "desktop: Xvfb did not start" >&2; return 1; }
    export DISPLAY=":$(cat "$desktop_dir/display")"
    # A configuration of our own, so a user's ~/.config/openbox cannot change the test.
    cat >"$desktop_dir/rc.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <desktops><number>1</number></desktops>
  <margins><top>0</top><bottom>0</bottom><left>0</left><right>0</right></margins>
</openbox_config>
EOF
    openbox --sm-disable --config-file "$desktop_dir/rc.xml" >/dev/null 2>&1 &
    desktop_wm=$!
    # The window manager is up once it has published its check window.
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    echo "desktop: openbox did not start" >&2
    return 1
}

desktop_drive() {
    # Each run gets its own bus and ends everything it started. The accessibility bus's
    # socket goes into a runtime folder of its own too: without one every run on the machine
    # shares ~/.cache/at-spi/bus, and a run started meanwhile takes it over.
    local status=0
    mkdir -p -m 700 "$desktop_dir/run"
    XDG_RUNTIME_DIR="$desktop_dir/run" timeout "${DESKTOP_TIMEOUT:-180}" dbus-run-session -- "$@" \
        >"$desktop_dir/drive.log" 2>&1 || status=$?
    grep -v -e 'dbus-daemon\[' -e 'XDG_RUNTIME_DIR' -e 'SpiRegistry daemon' "$desktop_dir/drive.log" ||
        true
    return "$status"
}
