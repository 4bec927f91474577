#!/usr/bin/env bash
# Renders the README's pictures (the setup window, a question, an evaluated test) from the
# sample bank on a 1024x768 desktop with a window manager, by taking a test through the
# accessibility tree.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${QT_PACKAGES[@]}" "${E2E_PACKAGES[@]}"
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target vemsa sample_bank
source tests/e2e/desktop.sh
trap desktop_stop EXIT
mkdir -p docs
desktop_start 1024x768
desktop_drive /usr/bin/python3 tests/e2e/e2e.py --pictures docs build/release/bin/vemsa
ls -l docs/*.png
