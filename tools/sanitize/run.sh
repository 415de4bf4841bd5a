#!/usr/bin/env bash
# The sanitizer pass: the whole test suite and twenty headless races, built with the address and
# undefined-behaviour sanitizers and leak checks, in a build directory of its own (build-asan).
# Any report fails the run: undefined behaviour halts (-fno-sanitize-recover), leaks fail at exit.
# Hostile profiles are part of the suite: ProfileLimits.ExtremeValuesInEveryKeyAreHeldToWhatTheGameCanUse
# plays the lobby and a race on every key at INT_MAX, INT_MIN, -1, infinities, NaN and the wrong kind, and
# CommandLine.RacesOnAProfileOfExtremeValuesPlayToTheEnd runs headless races of the game on such profiles.
# PLANKWAY_ASAN_JOBS sets the build's and the tests' parallelism (default: every core).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${PLANKWAY_ASAN_BUILD_DIR:-$ROOT/build-asan}"
JOBS="${PLANKWAY_ASAN_JOBS:-$(nproc)}"

# Configured every time (quick once it exists), so that test folders added since are picked up.
# -O1 with line tables, as the sanitizers' own guides advise: reports keep their files and lines, and the build
# takes a third of the time -O2 with full debug information took.
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLANKWAY_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DPLANKWAY_BENCH=OFF >/dev/null
# Only what the run needs: the game, the tools the tests call, and the test programs.
mapfile -t tests < <(ninja -C "$BUILD" -t targets all | sed -n 's/^\(test_[a-z0-9_]*\): CXX_EXECUTABLE_LINKER.*/\1/p')
cmake --build "$BUILD" -j "$JOBS" --target plankway assetgen levelgen "${tests[@]}"

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:check_initialization_order=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$ROOT/tools/sanitize/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

# Mesa's software driver is loaded and unloaded by the GL loader; once unloaded, its leaks at exit have no
# module name and could not be told from ours. Loaded up front it stays, and its entry in lsan.supp holds.
preload=()
mesa=/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so
if [ -f "$mesa" ]; then
  preload=(env "LD_PRELOAD=$mesa" "ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0")
fi

cd "$BUILD"
run=("${preload[@]}" ctest --output-on-failure -j "$JOBS" --timeout 900)
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x1920x24" "${run[@]}"
else
  "${run[@]}"
fi
# The races write a profile: keep it out of the user's.
profile="$(mktemp -d)"
trap 'rm -rf "$profile"' EXIT
SDL_AUDIODRIVER=dummy ./plankway --headless --autoplay --races 20 --profile "$profile" >"$BUILD/races.log"
echo "sanitizer pass clean: every test and $(grep -c . "$BUILD/races.log") lines of 20 races"
