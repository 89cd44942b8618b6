#!/usr/bin/env bash
# Installs what building and testing the web page need, when any is missing: the play group of
# scripts/install-deps.sh (the compiler, pkg-config and libopenmpt-dev, whose version names the
# libopenmpt source package the music is built from), Debian's emscripten (the compiler) and
# chromium (the tests' browser), dpkg-dev (dpkg-source, to unpack that source package), Node.js
# with npm and python3 (./web.sh serves with it), and the npm test libraries exactly as
# web/package-lock.json pins them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh play

missing=()
for p in emscripten chromium dpkg-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# The machine's own Node.js (20 or later) is used where there is one.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
command -v python3 >/dev/null || missing+=(python3)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
  fi
  echo "Installing: ${missing[*]}" >&2
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

# The test libraries exactly as the lockfile has them.
want=$(node -p "require('./web/package-lock.json').packages['node_modules/playwright-core'].version")
have=$(node -p "require('./web/node_modules/playwright-core/package.json').version" 2>/dev/null || true)
if [ "$want" != "$have" ]; then
  (cd web && npm ci --no-audit --no-fund --loglevel=error >&2)
fi
