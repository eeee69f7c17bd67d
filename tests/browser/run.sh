#!/usr/bin/env bash
# The browser test: writes the menu pages, installs the locked npm packages
# into the build folder, and drives the system chromium over the pages.
#   run.sh SOURCE_FOLDER WORK_FOLDER MAKE_PAGES_PROGRAM
# Exits 77 (a skipped test) only when chromium or node is not installed.
set -euo pipefail
src=$1 work=$2 make_pages=$3
chromium=${QV_CHROMIUM:-/usr/bin/chromium}

if [ ! -x "$chromium" ]; then
  echo "SKIPPED: $chromium is not installed; scripts/test installs the Debian package chromium."
  exit 77
fi
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "SKIPPED: node and npm are not installed; scripts/test installs the Debian packages nodejs and npm."
  exit 77
fi

mkdir -p "$work/pages"
# npm works in the build folder only: its cache, its node_modules, never the
# user's home. npm ci runs again only when the lock file has changed.
export npm_config_cache="$work/npm-cache" npm_config_update_notifier=false
cp "$src/package.json" "$src/package-lock.json" "$src/menu_test.mjs" "$src/nav_test.mjs" "$work/"
if ! cmp -s "$src/package-lock.json" "$work/node_modules/.installed-lock.json"; then
  (cd "$work" && npm ci --prefer-offline --no-audit --no-fund --loglevel=error) || {
    echo "npm ci failed: the npm registry (or a filled npm cache in $work/npm-cache) is needed once." >&2
    exit 1
  }
  cp "$src/package-lock.json" "$work/node_modules/.installed-lock.json"
fi

"$make_pages" "$work/pages"
# Both programs run even when the first fails, so one run reports every fault.
status=0
QV_CHROMIUM="$chromium" node "$work/menu_test.mjs" "$work/pages" "$work" || status=1
QV_CHROMIUM="$chromium" node "$work/nav_test.mjs" "$work/pages" "$work" || status=1
exit $status
