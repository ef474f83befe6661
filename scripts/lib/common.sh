# What the commands in scripts/ share. Sourcing it moves to the top of the tree.

set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

fail() {
  echo "$*" >&2
  exit 1
}

as_root() {
  if ((EUID == 0)); then "$@"; else sudo "$@"; fi
}

# Installs those of the given Debian packages that are missing.
need_packages() {
  local package missing=()
  for package; do
    [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed* ]] ||
      missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  echo "Installing ${missing[*]}"
  ((EUID == 0)) || command -v sudo >/dev/null ||
    fail "That needs root, and there is no sudo here: run the same command as root."
  [[ ${missing[*]} != *:i386* ]] || as_root dpkg --add-architecture i386
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive \
    apt-get install -qq -y --no-install-recommends "${missing[@]}" >/dev/null
}

# Installs the packages of the given groups in scripts/lib/packages.txt.
need_groups() {
  local group packages=()
  for group; do
    packages+=($(sed -n "s/^$group://p" scripts/lib/packages.txt))
  done
  need_packages "${packages[@]}"
}

# Runs a command in a network of its own, with only loopback up, so that nothing that it starts
# reaches the machine's network: not a lookup, a connect or a multicast join. It also gets a
# /dev/shm of its own, where the scanners' locks live, so that no program outside can hold a test's
# scanner. A user other than root enters it as root of a user namespace, which tests that make
# networks of their own need anyway.
isolated() {
  local enter=(unshare --net --mount)
  ((EUID == 0)) || enter=(unshare --map-root-user --net --mount)
  "${enter[@]}" sh -c 'ip link set lo up && mount -t tmpfs -o mode=1777 tmpfs /dev/shm && exec "$@"' \
    isolated "$@"
}

# Runs a command where the test framework's headers cannot be found, as on a machine that builds
# only the fuzz targets: what they link must not need them.
without_test_framework() {
  local enter=(unshare --mount)
  ((EUID == 0)) || enter=(unshare --map-root-user --mount)
  "${enter[@]}" sh -c 'for folder in /usr/include/gtest /usr/include/gmock; do
      [ ! -d "$folder" ] || mount -t tmpfs -o ro tmpfs "$folder" || exit
    done && exec "$@"' without_test_framework "$@"
}

# Makes `wine` use a prefix of our own, whose server runs until the script ends.
start_wine() {
  need_groups wine
  export WINEPREFIX=$PWD/build/wine WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
  export LC_ALL=C.UTF-8
  mkdir -p "$WINEPREFIX"
  trap 'wineserver --kill || true' EXIT
  # Wine's own programs start here, so that they hold no test's output open.
  wineserver --persistent &>/dev/null || true
  wine wineboot &>/dev/null </dev/null
}
