#!/usr/bin/env bash
# Installs what the web build and its tests need, when any is missing: Debian's emscripten,
# Chromium, dpkg-dev (dpkg-source, for libopenmpt's source package), Node.js and npm (unless
# the machine has them), and the test tools from npm as web/package-lock.json pins them.
set -euo pipefail
web=$(cd "$(dirname "$0")" && pwd)
# The play group: the compiler, pkg-config and libopenmpt-dev, for the tests' reference render.
"$web/../scripts/install-deps.sh" play

packages=(emscripten chromium dpkg-dev)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# The machine's own Node.js (20 or later) is used where there is one.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}" >&2
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

# npm ci again only when the lockfile changed since the last install (npm keeps its copy in
# node_modules).
if [ ! -f "$web/node_modules/.package-lock.json" ] || [ "$web/package-lock.json" -nt "$web/node_modules/.package-lock.json" ]; then
  (cd "$web" && npm ci --no-audit --no-fund --loglevel=error >&2)
fi
