#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the release program and the question editor with
# the sample bank beside them, and starts the program (or, with `szerkeszto` as the first
# argument, the editor on the sample bank).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${QT_PACKAGES[@]}"

cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target vemsa vemsa-szerkeszto sample_bank

bin=build/release/bin
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    cat >&2 <<'MSG'
No display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).
Built: build/release/bin/vemsa with its bank build/release/bin/Vemsa.dat, and the question
editor build/release/bin/vemsa-szerkeszto. To run on a virtual display:
    sudo apt-get install -y xvfb xauth
    xvfb-run -s '-screen 0 1280x800x24' ./run.sh              # the program
    xvfb-run -s '-screen 0 1280x800x24' ./run.sh szerkeszto   # the editor
MSG
    exit 1
fi
if [ "${1:-}" = szerkeszto ]; then
    shift
    exec "$bin/vemsa-szerkeszto" "${@:-$bin/Vemsa.dat}"
fi
exec "$bin/vemsa" "$@"
