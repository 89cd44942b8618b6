#!/usr/bin/env bash
# Installs what building and testing the web page need, when any is missing: Debian's
# emscripten (the compiler) and chromium (the tests' browser), Node.js with npm, and the npm test
# libraries of web/package-lock.json.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
command -v emcc >/dev/null || missing+=(emscripten)
command -v chromium >/dev/null || missing+=(chromium)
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
