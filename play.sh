#!/usr/bin/env bash
# Installs what building and playing need, when missing, builds the demo and its player only,
# and plays the show. A first build here has no tests, benchmarks or generators (their
# packages are not needed to play); a build that ./test.sh made keeps them.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh play
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DBUILD_TESTING=OFF
fi
cmake --build build -j"$(nproc)" --target corvalis sdlmusicplayer
cd build/run
exec ./corvalis "$@"
