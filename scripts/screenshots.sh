#!/usr/bin/env bash
# Renders the README's pictures (the setup window, a question, an evaluated test) from the
# sample bank under Xvfb, by taking a test through the accessibility tree.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${QT_PACKAGES[@]}" "${E2E_PACKAGES[@]}"
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target vemsa sample_bank
mkdir -p docs
xvfb-run -a -s "-screen 0 1024x640x24" dbus-run-session -- \
    /usr/bin/python3 tests/e2e/e2e.py --pictures docs build/release/bin/vemsa 2>&1 |
    grep -v -e 'dbus-daemon\[' -e 'XDG_RUNTIME_DIR' -e 'SpiRegistry daemon'
ls -l docs/*.png
