#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Arguments go to the game (see --help).
source "$(dirname "$0")/scripts/common.sh"
install_missing
build
exec "$BUILD/plankway" "$@"
