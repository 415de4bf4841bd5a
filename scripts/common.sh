# Shared by play.sh and test.sh: install what is missing, configure once, build what changed.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${PLANKWAY_BUILD_DIR:-$ROOT/build}"

PACKAGES=(build-essential cmake ninja-build pkg-config libsdl2-dev libglvnd-dev
  libepoxy-dev libimgui-dev libstb-dev libfreetype-dev libbullet-dev librecast-dev libglm-dev
  libsqlite3-dev nlohmann-json3-dev libcurl4-openssl-dev libcpp-httplib-dev libgtest-dev libgmock-dev
  libbenchmark-dev libgl1-mesa-dri libegl-mesa0 xvfb xauth fonts-dejavu-core fonts-noto-core fonts-wqy-microhei
  xdg-utils clang-format)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Plankway needs these Debian packages. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null ||
    { apt-get update >/dev/null && apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null; }
}

build() {
  if [ ! -f "$BUILD/build.ninja" ]; then
    # Line tables (-g1) are all a backtrace needs, at two thirds of the compile time of full debug information.
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" "$@" >/dev/null
  fi
  cmake --build "$BUILD" -j "$(nproc)"
}
