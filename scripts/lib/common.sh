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

# How long the scripts wait for another run of the package manager, in seconds. A new machine's
# first unattended upgrade fits in an hour.
package_wait=${KF_PACKAGE_WAIT:-3600}

# Prints those of the given Debian packages that are not installed, one a line.
missing_packages() {
  local package
  for package; do
    [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed* ]] ||
      echo "$package"
  done
}

# Installs those of the given Debian packages that are missing. What is missing is looked at again
# before the install, as another run of the package manager that held it up may have been
# installing or upgrading some of them.
need_packages() {
  local missing
  mapfile -t missing < <(missing_packages "$@")
  ((${#missing[@]})) || return 0
  echo "Installing ${missing[*]}"
  ((EUID == 0)) || command -v sudo >/dev/null ||
    fail "That needs root, and there is no sudo here: run the same command as root."
  [[ $package_wait =~ ^(0|[1-9][0-9]*)$ ]] ||
    fail "KF_PACKAGE_WAIT is how many seconds to wait for the package manager, not '$package_wait'."
  [[ ${missing[*]} != *:i386* ]] || as_root dpkg --add-architecture i386
  # What wait_for_lock_holder keeps from the update to the install.
  local waited_for= deadline=
  in_turn apt_get update -qq
  in_turn install_missing "$@"
}

# Installs those of the given packages that are still missing.
install_missing() {
  local missing
  mapfile -t missing < <(missing_packages "$@")
  ((${#missing[@]} == 0)) || apt_get install -qq -y --no-install-recommends "${missing[@]}"
}

# Runs apt-get as root, asking nothing. It speaks the C locale, so that in_turn can tell a lock
# that another run holds from other failures.
apt_get() {
  as_root env LC_ALL=C DEBIAN_FRONTEND=noninteractive apt-get "$@"
}

# Runs a command of the package manager without its standard output, and runs it again after
# wait_for_lock_holder for as long as it says that another run holds one of its locks. Then passes
# on its messages and returns its status.
in_turn() {
  local messages status locked='Could not get lock ([^ ]*[^ .])'
  while true; do
    status=0
    messages=$("$@" 2>&1 >/dev/null) || status=$?
    ((status)) && [[ $messages =~ $locked ]] || break
    wait_for_lock_holder "${BASH_REMATCH[1]}" "$messages"
  done
  [[ -z $messages ]] || printf '%s\n' "$messages" >&2
  return "$status"
}

# Waits for the process that holds the package manager's LOCK, which its MESSAGES name: until that
# process ends, but 5 s at most, as a program may keep running once it has let go of the lock, and
# a holder that is not named, or out of sight, cannot be seen to end. Says once for each holder
# what it waits for, and fails once package_wait seconds have passed since the first wait.
wait_for_lock_holder() {
  local lock=$1 messages=$2 held_by='held by process ([0-9]+)( \(([^)]+)\))?'
  local pid= holder="another program" poll=0.2 polls=25 # 5 s
  if [[ $messages =~ $held_by ]] && ((BASH_REMATCH[1] > 0)); then
    pid=${BASH_REMATCH[1]}
    holder="${BASH_REMATCH[3]:-a program} (process $pid)"
  fi
  deadline=${deadline:-$((SECONDS + package_wait))}
  ((SECONDS < deadline)) ||
    fail "The package manager is still busy after $(duration "$package_wait"): $holder holds" \
      "$lock. Let it finish, or end it if it hangs, and run this command again; KF_PACKAGE_WAIT" \
      "sets how many seconds to wait."
  if [[ $holder != "$waited_for" ]]; then
    waited_for=$holder
    echo "The package manager is busy: $holder holds $lock. Waiting for it, for" \
      "$(duration "$package_wait") at most." >&2
  fi
  [[ $pid && -e /proc/$pid ]] || pid=
  while sleep "$poll" && ((--polls && SECONDS < deadline)) && [[ -z $pid || -e /proc/$pid ]]; do
    :
  done
}

# Says how long a number of seconds is, in minutes where they are whole.
duration() {
  local seconds=$1
  if ((seconds % 60 || seconds == 0)); then echo "$seconds s"; else echo "$((seconds / 60)) min"; fi
}

# Installs the packages of the given groups in scripts/lib/packages.txt.
need_groups() {
  local group packages=()
  for group; do
    packages+=($(sed -n "s/^$group://p" scripts/lib/packages.txt))
  done
  need_packages "${packages[@]}"
}

# Holds the turn of PRESET's build folder while the script runs: first waits for any other command
# that builds or configures PRESET in this tree.
take_turn_of_preset() {
  mkdir -p "build/$1"
  take_turn "build/$1/.lock" "another build of $1 in this tree"
}

# Locks FILE while the script runs, first waiting, and saying once what for, while another process
# holds it. The lock is shared by every process that the script starts, and the kernel lets go of
# it when the last of them ends, however they end. Nothing that a build starts outlives the build,
# so a killed build holds up no later one.
take_turn() {
  local file=$1 what=$2 lock
  exec {lock}>>"$file"
  flock --nonblock "$lock" && return
  echo "Waiting for $what to end" >&2
  flock "$lock"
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
