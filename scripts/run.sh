#!/usr/bin/env bash
# Builds both programs into the program folder (build/bin) and opens the draw window.
# With no display it opens it under Xvfb, saves a screenshot and prints its path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DLUCKYDRAW_TESTS=OFF -DLUCKYDRAW_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --parallel
folder="$build/bin"
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"

if [ -n "${DISPLAY:-}" ]; then
  exec "$folder/draw"
fi

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$draw" "$xvfb" 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
"$folder/draw" &
draw=$!
sleep 3
shot="$build/draw-window.png"
import -window root -crop 1366x768+50+50 +repage "$shot"
echo "The draw window runs under Xvfb; screenshot: $shot"
