#!/usr/bin/env bash
# Installs the Debian packages that the named groups need, when any is missing:
#   scripts/install-deps.sh GROUP...     e.g. play (./play.sh), or play test (./test.sh)
#   scripts/install-deps.sh --list GROUP...   prints the groups' packages, one a line
# Each group is the packages one kind of work needs beyond the groups it is named with; a new
# kind of work gets a group of its own below and its script names it. PACKAGE:COMMAND stands for
# a package needed only when COMMAND is not on the PATH already (a machine's own Node.js).
set -euo pipefail

# Building the demo and its player, and playing: the compiler and CMake, OpenGL with Mesa's
# drivers and freeglut, libopenmpt and SDL2 for the player, libpng for captures.
group_play=(
  build-essential cmake pkg-config
  freeglut3-dev libgl1-mesa-dev libgl1-mesa-dri libglu1-mesa-dev
  libopenmpt-dev libsdl2-dev libpng-dev
)

# Testing everything: GoogleTest and Google Benchmark; FreeType and the DejaVu fonts for the
# picture generator; libxmp and openmpt123 to check the song against other players; Xvfb and
# the X tools the end-to-end tests drive windows with; ffmpeg for video captures; clang for the
# fuzzers and sanitizers; dpkg-dev (dpkg-shlibdeps) and file for cpack's Debian package,
# lintian and man-db to check it.
group_test=(
  libgtest-dev libgmock-dev libbenchmark-dev
  libfreetype-dev fonts-dejavu-core fonts-dejavu-extra
  libxmp-dev openmpt123
  xvfb xauth xdotool x11-utils ffmpeg procps
  clang libclang-rt-14-dev
  dpkg-dev file lintian man-db
)

# The web page: Debian's emscripten to compile the show and the music for wasm, dpkg-dev
# (dpkg-source) to unpack libopenmpt's source package, Chromium as the tests' browser, Node.js
# with npm for the test tools, python3 to serve the site.
group_web=(
  emscripten dpkg-dev chromium
  nodejs:node npm:npm python3:python3
)

list=false
if [ "${1:-}" = "--list" ]; then
  list=true
  shift
fi
if [ $# -eq 0 ]; then
  echo "usage: $0 [--list] GROUP... (groups: play test web)" >&2
  exit 2
fi

packages=()
for group in "$@"; do
  if ! declare -p "group_$group" >/dev/null 2>&1; then
    echo "$0: no group '$group' (groups: play test web)" >&2
    exit 2
  fi
  declare -n members="group_$group"
  packages+=("${members[@]}")
  unset -n members
done

if $list; then
  printf '%s\n' "${packages[@]%%:*}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  if [[ $p == *:* ]] && command -v "${p#*:}" >/dev/null; then
    continue
  fi
  if ! dpkg-query -W -f='${Status}' "${p%%:*}" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("${p%%:*}")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "Installing: ${missing[*]}" >&2
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
