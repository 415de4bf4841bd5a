#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Without a display the tests get a virtual one,
# so the rendering smoke test draws real frames.
source "$(dirname "$0")/scripts/common.sh"
install_missing
build
cd "$BUILD"
run=(ctest --output-on-failure -j "$(nproc)" --timeout 600)
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 1280x1920x24" "${run[@]}"
fi
exec "${run[@]}"
