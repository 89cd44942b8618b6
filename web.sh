#!/usr/bin/env bash
# The show in a web browser: installs what is missing, builds the site into build-web/site/
# and serves it at http://127.0.0.1:8000/ until Ctrl-C. ./web.sh --build only builds.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-web-deps.sh
# Debian's emcc needs Node.js to find Debian's acorn; its cache is its own (EM_CACHE unset).
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S web -B build-web -DCMAKE_BUILD_TYPE=Release ${CORVALIS_WERROR:+-DCORVALIS_WERROR=ON} >/dev/null
cmake --build build-web -j2
if [ "${1:-}" = "--build" ]; then
  exit 0
fi
echo "Serving the show at http://127.0.0.1:8000/ (Ctrl-C stops)"
exec python3 -m http.server 8000 --bind 127.0.0.1 --directory build-web/site
