#!/usr/bin/env bash
# Builds the engine's fuzz target with clang (libFuzzer, AddressSanitizer, UBSan) and runs it for
# about a minute, seeded with the fixture files. Any crash, hang or sanitizer report fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
seconds=${FUZZ_SECONDS:-60}

# Only the target is built: the engine core without its file layer, fed the bytes in memory.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE= \
  -DCMAKE_CXX_FLAGS="-O1 -g" -DLUCKYDRAW_FUZZ=ON -DLUCKYDRAW_TESTS=OFF \
  -DLUCKYDRAW_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target fuzz_open_read

mkdir -p "$build/corpus" "$build/artifacts"
cp -f "$root"/tests/fixtures/jet4/*.mdb "$root"/tests/fixtures/not-jet4/* "$build/corpus/"
chmod -R u+w "$build/corpus"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
"$build/bin/fuzz_open_read" "$build/corpus" -max_total_time="$seconds" -timeout=10 \
  -rss_limit_mb=2048 -max_len=400000 -print_final_stats=1 \
  -artifact_prefix="$build/artifacts/" 2>&1 | tail -n 25
exit "${PIPESTATUS[0]}"
