#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the release program with the sample bank
# beside it, and starts it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${QT_PACKAGES[@]}"

cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target vemsa sample_bank

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    cat >&2 <<'MSG'
No display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).
The program is built: build/release/bin/vemsa, with its bank build/release/bin/Vemsa.dat.
To run it on a virtual display:
    sudo apt-get install -y xvfb xauth
    xvfb-run -s '-screen 0 1280x800x24' ./run.sh
MSG
    exit 1
fi
exec build/release/bin/vemsa "$@"
