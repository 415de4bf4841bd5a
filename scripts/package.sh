#!/usr/bin/env bash
# Builds the Debian package from a clean copy of the committed tree (Release, a build folder of its own),
# checks it with lintian, installs it with apt-get as a player would, races once with the installed game on
# a fresh profile in the player's data folder, removes it with apt-get purge, and checks that nothing of it
# is left but that profile.
#
#   scripts/package.sh [DIR]    DIR (default build-package/) is wiped first; the package is left in it as
#                               DIR/plankway_<version>_amd64.deb
#
# It installs and removes software, so it runs as root on a machine where plankway is not installed.
source "$(dirname "$0")/common.sh"
PACKAGES+=(dpkg-dev lintian)
OUT="$(realpath -m "${1:-$ROOT/build-package}")"
export DEBIAN_FRONTEND=noninteractive

step() { printf '\n== %s\n' "$*"; }
fail() {
  echo "package.sh: $*" >&2
  exit 1
}

if [ "$(id -u)" -ne 0 ]; then
  echo "scripts/package.sh installs lintian and the build's packages, then installs and removes the game" >&2
  echo "with apt-get: run it as root (sudo scripts/package.sh)." >&2
  (install_missing) || true
  exit 1
fi
if dpkg-query -W -f='${Status}' plankway 2>/dev/null | grep -q "installed"; then
  fail "plankway is installed already; remove it first (apt-get purge plankway), so its removal can be checked"
fi
install_missing

step "A clean tree: $(git -C "$ROOT" rev-parse --short HEAD) into $OUT"
[ -z "$(git -C "$ROOT" status --porcelain)" ] ||
  echo "note: the package is built from the last commit; the changes not committed are not in it"
rm -rf "$OUT"
mkdir -p "$OUT/src"
git -C "$ROOT" archive --format=tar HEAD | tar -x -C "$OUT/src"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# Debian's build flags, hardening included (CMake reads CXXFLAGS and LDFLAGS, not CPPFLAGS); Release's
# own -O3 comes after their -O2 and wins.
flags() { (cd "$OUT/src" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"); }
CFLAGS="$(flags CFLAGS) $(flags CPPFLAGS)" CXXFLAGS="$(flags CXXFLAGS) $(flags CPPFLAGS)" LDFLAGS="$(flags LDFLAGS)" \
  cmake -S "$OUT/src" -B "$OUT/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLANKWAY_TESTS=OFF \
  -DPLANKWAY_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr -DPLANKWAY_INSTALL_BINDIR=games \
  -DPLANKWAY_INSTALL_DATADIR=share/games/plankway "${launcher[@]}" >/dev/null
cmake --build "$OUT/build" -j "${PLANKWAY_JOBS:-$(nproc)}" >/dev/null

version="$("$OUT/build/plankway" --version | sed -n 's/^plankway //p')"
logged="$(sed -n '1s/^plankway (\([^)]*\)).*/\1/p' "$OUT/src/packaging/changelog")"
[ "$version" = "$logged" ] ||
  fail "packaging/changelog's newest entry is $logged but the game is $version: add an entry for $version"

step "cpack -G DEB"
(cd "$OUT/build" && umask 022 && cpack -G DEB >/dev/null)
deb="plankway_${version}_amd64.deb"
mv "$OUT/build/$deb" "$OUT/$deb"
dpkg-deb --field "$OUT/$deb"
echo
dpkg-deb --contents "$OUT/$deb"

# The player, and lintian (which warns when run as root), run as nobody when setpriv can make it so.
as_nobody=()
if command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
  as_nobody=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
fi

step "lintian"
# Every tag at warning or above fails the package; the informational ones and the overridden ones (with
# the reason in packaging/lintian-overrides) are shown too.
"${as_nobody[@]}" env -i PATH=/usr/bin:/bin HOME=/tmp lintian --display-info --show-overrides \
  --fail-on error,warning "$OUT/$deb" || fail "lintian finds errors or warnings (above)"
echo "lintian: no errors, no warnings"

# What the package manager's part of the machine holds, to compare before and after.
snapshot() {
  { find /usr /etc /opt /srv /var/games /var/lib/dpkg/info -xdev 2>/dev/null || true; } | LC_ALL=C sort
}
packages() { dpkg-query -W -f='${binary:Package}\n' | LC_ALL=C sort; }
snapshot >"$OUT/files-before.txt"
packages >"$OUT/packages-before.txt"

step "apt-get install ./$deb"
(cd "$OUT" && apt-get install -y -o Dpkg::Use-Pty=0 "./$deb") ||
  { apt-get update >/dev/null && (cd "$OUT" && apt-get install -y -o Dpkg::Use-Pty=0 "./$deb"); }
LC_ALL=C comm -13 "$OUT/packages-before.txt" <(packages) | grep -vx plankway >"$OUT/pulled-in.txt" || true
[ -s "$OUT/pulled-in.txt" ] && echo "installed with it: $(tr '\n' ' ' <"$OUT/pulled-in.txt")"

step "The installed game, as a player with a fresh home"
player="$(mktemp -d /tmp/plankway-player.XXXXXX)"
chmod 755 "$player"
# An unprivileged player cannot write anywhere but its home; without setpriv the game runs as root.
[ ${#as_nobody[@]} -eq 0 ] || chown nobody "$player"
as_player=("${as_nobody[@]}" env -i HOME="$player" PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games
  LANG=C.UTF-8)
[ -f /usr/share/man/man6/plankway.6.gz ] || fail "the manual page is not installed"
echo "plankway on the player's PATH: $("${as_player[@]}" sh -c 'command -v plankway')"
"${as_player[@]}" plankway --version
"${as_player[@]}" sh -c 'cd && plankway --headless --autoplay --races 1 --seed 3' | tee "$OUT/race.txt"
grep -Eq '^race 1 level 1 (finished|fell|timeout) ' "$OUT/race.txt" || fail "the installed game did not race"
[ -f "$player/.local/share/plankway/profile.db" ] || fail "no profile in the player's data folder"
echo "the player's data folder: $(cd "$player" && find .local -type f | LC_ALL=C sort | tr '\n' ' ')"

step "apt-get purge plankway"
apt-get purge -y -o Dpkg::Use-Pty=0 plankway
! dpkg -s plankway >/dev/null 2>&1 || fail "dpkg still knows plankway after the purge"
dpkg-deb --fsys-tarfile "$OUT/$deb" | tar -t | sed -n 's|^\./|/|; /[^/]$/p' | while read -r f; do
  [ ! -e "$f" ] || fail "left behind: $f"
done
# Files of packages apt pulled in for the game are theirs, not the game's: apt-get autoremove takes them.
ignore="$OUT/pulled-in-files.txt"
: >"$ignore"
while read -r p; do dpkg -L "$p" >>"$ignore" 2>/dev/null || true; done <"$OUT/pulled-in.txt"
snapshot | LC_ALL=C comm -3 "$OUT/files-before.txt" - | sed 's/^\t//' | grep -vxF -f "$ignore" \
  >"$OUT/files-changed.txt" || true
if [ -s "$OUT/files-changed.txt" ]; then
  cat "$OUT/files-changed.txt"
  fail "the machine's files differ from before the install (above)"
fi
echo "nothing of plankway is left in /usr, /etc, /opt, /srv, /var/games or dpkg's records"
echo "the player's data folder stays, as after any removal: $player/.local/share/plankway"
rm -rf "$player"

step "Done: $OUT/$deb"
