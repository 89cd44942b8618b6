#!/usr/bin/env bash
# Installs what building and testing the web page need, when any is missing: the play and web
# groups of scripts/install-deps.sh (the play group's libopenmpt-dev names the version of the
# libopenmpt source package the music is built from), then the npm test libraries exactly as
# web/package-lock.json pins them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh play web

# The test libraries exactly as the lockfile has them.
want=$(node -p "require('./web/package-lock.json').packages['node_modules/playwright-core'].version")
have=$(node -p "require('./web/node_modules/playwright-core/package.json').version" 2>/dev/null || true)
if [ "$want" != "$have" ]; then
  (cd web && npm ci --no-audit --no-fund --loglevel=error >&2)
fi
