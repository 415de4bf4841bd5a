#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. The tests get a virtual display of their own
# whenever one can be started, so the rendering tests draw real frames on a bare X server and never open
# windows on the developer's desktop (whose window manager would change what resizing and fullscreen do).
source "$(dirname "$0")/scripts/common.sh"
install_missing
build
cd "$BUILD"
run=(ctest --output-on-failure -j "$(nproc)" --timeout 600)
if command -v xvfb-run >/dev/null; then
  exec env -u DISPLAY -u WAYLAND_DISPLAY xvfb-run -a -s "-screen 0 1280x1920x24" "${run[@]}"
fi
exec "${run[@]}"
