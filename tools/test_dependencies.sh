#!/usr/bin/env bash
# What `make test` needs beyond what `make run` needs, in one list: checked before the tests are
# built, installed from Debian's packages when run as root on Debian, else named and stopped on.
# `make bench` needs the same (its pty harness and the output bench are the tests' own) and the
# programs it measures kslapp beside, whiptail and dialog.
#   tools/test_dependencies.sh check [bench]    exit 1 naming the missing packages
#   tools/test_dependencies.sh ensure [bench]   install what is missing (root on Debian), else as check
set -euo pipefail

# The Python the pyte tests run: the first of these that has pyte (tests/e2e/pyte_*.sh).
has_pyte() {
  local p
  for p in python3 /usr/bin/python3; do "$p" -c 'import pyte' 2>/dev/null && return 0; done
  return 1
}

# One line a need: the package, then how to tell it is here. xfonts-base is the fixed font that
# xterm draws with at its defaults; every X desktop has it (xorg depends on it), and without it
# xterm lacks the block glyphs that GNU screen passes on to it. alacritty opens libEGL when it
# starts, which its package does not depend on (a desktop has it; a fresh machine does not).
needs() {
  cat <<'LIST'
cmake            command -v cmake
ninja-build      command -v ninja
g++              command -v g++
libncurses-dev   [ -f /usr/include/ncursesw/curses.h ]
libgtest-dev     [ -f /usr/include/gtest/gtest.h ]
tmux             command -v tmux
screen           command -v screen
util-linux       command -v setpriv
telnet           command -v telnet
libvterm-dev     [ -f /usr/include/vterm.h ]
python3-pyte     has_pyte
clang            command -v clang++
libboost-dev     [ -f /usr/include/boost/beast.hpp ]
chromium         command -v chromium
fonts-dejavu-core [ -f /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf ]
xvfb             command -v Xvfb
xfonts-base      [ -f /usr/share/fonts/X11/misc/6x13.pcf.gz ]
xdotool          command -v xdotool
x11-apps         command -v xwd
x11-utils        command -v xwininfo
xterm            command -v xterm
rxvt-unicode     command -v urxvt
stterm           command -v st
mlterm           command -v mlterm
kitty            command -v kitty
alacritty        command -v alacritty
libegl1          dpkg -s libegl1
pterm            command -v pterm
sakura           command -v sakura
LIST
  # libFuzzer and the sanitizer runtimes of the fuzz targets, for the clang that is here.
  local major=14
  command -v clang++ >/dev/null 2>&1 && major=$(clang++ -dumpversion | cut -d. -f1)
  echo "libclang-rt-$major-dev dpkg -s libclang-rt-$major-dev"
  if [ "$target" = bench ]; then
    echo "whiptail         command -v whiptail"
    echo "dialog           command -v dialog"
  fi
}

missing() {
  local package test
  while read -r package test; do
    eval "$test" >/dev/null 2>&1 || echo "$package"
  done < <(needs)
}

# The browser tests' client of Chromium's DevTools protocol, from tests/web/package-lock.json;
# without it those tests say so and are skipped.
web_tests_npm() {
  local dir
  dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/web"
  [ -d "$dir/node_modules/playwright-core" ] && return 0
  if [ "$mode" = ensure ] && command -v npm >/dev/null 2>&1; then
    (cd "$dir" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error) && return 0
  fi
  echo "the browser tests need the npm packages of tests/web (cd tests/web && npm ci)" >&2
}

mode=${1:-check}
target=${2:-test}
what=$([ "$target" = bench ] && echo benches || echo tests)
mapfile -t need < <(missing)
[ ${#need[@]} -eq 0 ] && { web_tests_npm; exit 0; }
if [ "$mode" = ensure ] && [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
  echo "installing what the $what need: ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # Another install may hold dpkg's lock: wait for it (up to APT_LOCK_WAIT seconds) instead of
  # failing. apt-get update takes the package lists' lock, on which apt waits for nothing, so
  # it is tried again while another update holds that lock.
  wait=${APT_LOCK_WAIT:-600}
  apt=(apt-get -o DPkg::Lock::Timeout="$wait")
  errors=$(mktemp)
  trap 'rm -f "$errors"' EXIT
  start=$SECONDS
  until "${apt[@]}" update -q 2>"$errors"; do
    cat "$errors" >&2
    grep -q 'Could not get lock' "$errors" && ((SECONDS - start < wait)) || exit 1
    echo "another apt-get holds the package lists' lock: trying again in 5 s" >&2
    sleep 5
  done
  cat "$errors" >&2
  "${apt[@]}" install -y -q --no-install-recommends "${need[@]}"
  mapfile -t need < <(missing)
  [ ${#need[@]} -eq 0 ] && { web_tests_npm; exit 0; }
fi
echo "the $what need these Debian packages: ${need[*]}" >&2
echo "install them (as root: apt-get install ${need[*]}) and run make $target again" >&2
exit 1
