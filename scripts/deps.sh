#!/usr/bin/env bash
# Installs the Debian packages the calendar needs, when they are missing.
#   scripts/deps.sh run    what building and starting the program needs
#   scripts/deps.sh package  that, plus what building the Debian package needs
#   scripts/deps.sh test   that, plus what the tests and benchmarks need
set -euo pipefail

build=(cmake ninja-build g++ qt6-base-dev libgl-dev fonts-noto-cjk qt6-translations-l10n)
build+=(librsvg2-bin libical-dev libicu-dev pkg-config qtkeychain-qt6-dev libfontconfig-dev libxcb1-dev)
# Whether a Wayland compositor has a seat, asked before Qt connects.
build+=(libwayland-dev)
package=(dpkg-dev file)
test=(libgtest-dev libgmock-dev libbenchmark-dev xvfb openbox faketime xdotool imagemagick locales
      wmctrl x11-utils xclip xauth libx11-dev python3-pil python3-numpy python3-xlib
      clang libclang-rt-14-dev dbus-daemon python3-dbus python3-dbusmock qt6ct at-spi2-core python3-pyatspi)
test+=(desktop-file-utils appstream googletest g++-mingw-w64-x86-64-posix wine64)
test+=(radicale xandikos curl gnome-keyring libsecret-tools openssl)
# Other programs' reading of an export: python's icalendar and its recurrence expander.
test+=(python3-icalendar python3-dateutil python3-recurring-ical-events)
# The side-by-side measurement's key timer, and the start-up profile.
test+=(libxtst-dev libxdamage-dev valgrind)
test+=(weston qt6-wayland xwayland mutter)
# A screen reader listening to the keys, under which the menus must still open from them.
test+=(orca)
# The stacks of a program that stops answering, in an end-to-end failure's report.
test+=(gdb)
# The independent expander the interoperability test compares occurrences with.
test+=(python3-icalendar python3-recurring-ical-events)
# Another program writing into the agenda folder, in the end-to-end run that follows it;
# and reading it, as a vdir, in the agenda's khal test.
test+=(khal)

want=("${build[@]}")
[ "${1:-run}" = package ] && want+=("${package[@]}")
[ "${1:-run}" = test ] && want+=("${package[@]}" "${test[@]}")

missing=()
for pkg in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
# Another apt run (an unattended upgrade, a second build) holds the lock for a while;
# wait for it rather than fail.
lock=(-o DPkg::Lock::Timeout=600)
"${sudo[@]}" apt-get "${lock[@]}" update -qq
"${sudo[@]}" apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
