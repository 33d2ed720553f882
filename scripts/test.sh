#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
# the plain build, the ASan+UBSan build and the ThreadSanitizer build of the threaded code.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup-deps.sh
jobs=$(nproc)

run_suite() {
  local dir=$1; shift
  echo "== tests in $dir"
  ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" "$@"
}

bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWARNINGS_AS_ERRORS=ON
run_suite build

bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DSANITIZE=address,undefined -DBUILD_BENCHMARKS=OFF
# Leak checking is on by default; a program may narrow it for a library it
# cannot fix (the browser engine) through its own __asan_default_options.
UBSAN_OPTIONS=print_stacktrace=1 run_suite build-asan

bash scripts/build.sh build-tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DSANITIZE=thread -DTSAN_TESTS_ONLY=ON -DBUILD_BENCHMARKS=OFF
TSAN_OPTIONS="halt_on_error=1 suppressions=$root/tests/support/tsan.supp" run_suite build-tsan
