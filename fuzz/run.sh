#!/usr/bin/env bash
# Builds the engine's fuzz target with clang (libFuzzer, AddressSanitizer, UBSan) and runs it for
# about a minute, seeded with the fixture files. Any crash, hang or sanitizer report fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
seconds=${FUZZ_SECONDS:-60}
mkdir -p "$build/corpus" "$build/artifacts"

# The engine without its file layer: the target hands it the bytes in memory.
sources=(
  catalog data_page engine header long_value page_changes row_codec table_definition
  table_scan text_codec usage_map utf8
)
files=("$root/fuzz/fuzz_open_read.cpp")
for s in "${sources[@]}"; do files+=("$root/jet/src/$s.cpp"); done

clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -fno-omit-frame-pointer -Wall -Wextra -Werror \
  -I "$root/jet/include" -I "$root/jet/src" "${files[@]}" -o "$build/fuzz_open_read"

cp -f "$root"/tests/fixtures/jet4/*.mdb "$root"/tests/fixtures/not-jet4/* "$build/corpus/"
chmod -R u+w "$build/corpus"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
"$build/fuzz_open_read" "$build/corpus" -max_total_time="$seconds" -timeout=10 \
  -rss_limit_mb=2048 -max_len=400000 -print_final_stats=1 \
  -artifact_prefix="$build/artifacts/" 2>&1 | tail -n 25
exit "${PIPESTATUS[0]}"
