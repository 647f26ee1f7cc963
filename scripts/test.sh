#!/usr/bin/env bash
# Checks the formatting of the C++ files, builds with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test through ctest, the Qt ones on the offscreen platform; then runs the engine's
# fuzz target for a bounded time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

# Every tracked C++ file is formatted as .clang-format says; checked first, as it takes a second.
if ! (cd "$root" && git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror); then
  echo "Some files are not formatted: run clang-format -i on them." >&2
  exit 1
fi

build="$root/build-asan"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUCKYDRAW_SANITIZE=ON \
  -DLUCKYDRAW_BENCHMARKS=ON >/dev/null
cmake --build "$build" --parallel

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
# intercept_tls_get_addr=0: g++ 12's leak checker can crash in its own thread-local bookkeeping at
# exit once Qt has loaded plugins ("Tracer caught signal 11"), failing a test that passed.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600

# The main job's optimised build must stay warning-free too.
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DLUCKYDRAW_TESTS=OFF -DLUCKYDRAW_BENCHMARKS=OFF >/dev/null
cmake --build "$root/build" --parallel

if [ -x "$root/fuzz/run.sh" ]; then
  "$root/fuzz/run.sh"
fi
