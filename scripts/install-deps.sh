#!/usr/bin/env bash
# Installs what is missing on a Debian 12 machine (as root): the packages in
# scripts/debian-packages.txt, Node.js when absent, and the npm packages the tests use.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

mapfile -t wanted < <(grep -Ev '^\s*(#|$)' "$root/scripts/debian-packages.txt")
command -v node >/dev/null 2>&1 || wanted+=(nodejs npm)
missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ ! -d "$root/tests/mdb-reader/node_modules/mdb-reader" ]; then
  (cd "$root/tests/mdb-reader" && npm ci --no-audit --no-fund --loglevel=error)
fi
