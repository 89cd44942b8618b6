#!/usr/bin/env bash
# The web's music tests: installs what is missing, builds libopenmpt for wasm (cached) and the
# music worklet, the desktop player's reference render tool, and runs the tests in headless
# Chromium with Node's test runner. Extra arguments go to the runner (e.g. --test-name-pattern).
set -euo pipefail
web=$(cd "$(dirname "$0")/.." && pwd)
repo=$(dirname "$web")
out=${CORVALIS_WEB_OUT:-$web/build}
export CORVALIS_WEB_OUT=$out

"$repo/scripts/install-web-deps.sh"
"$web/music/build.sh" >/dev/null
mkdir -p "$out/tests"
g++ -std=c++17 -O2 -Wall -Wextra -I"$repo/player" -I"$repo/src" "$web/tests/reference.cpp" "$repo/player/song.cpp" \
  "$repo/player/songloop.cpp" "$repo/src/platform/files.cpp" $(pkg-config --cflags --libs libopenmpt) -o "$out/tests/reference"
cd "$web"
# The music tests only: the page's own (tests/page/) need the site built and run through CTest.
exec node --test --test-concurrency=1 "$@" tests/music.test.mjs
