#!/usr/bin/env bash
# fuzz.sh TARGET SECONDS [libFuzzer options...]: builds the fuzz target with
# clang's libFuzzer (in build-fuzz/) and runs it for SECONDS on a working copy
# of its seed corpus; what it finds lands in build-fuzz/artifacts/TARGET/.
# fuzz.sh --list names the targets.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ ${1:-} == --list ]]; then
  sed -n 's/^fuzz_target(\([a-z_0-9]*\).*/\1/p' "$root/fuzz/targets.cmake"
  exit 0
fi
target=${1:?usage: fuzz.sh TARGET SECONDS [libFuzzer options...]}
seconds=${2:?usage: fuzz.sh TARGET SECONDS [libFuzzer options...]}
shift 2
build=$root/build-fuzz
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    "${launcher[@]}" >/dev/null
fi
cmake --build "$build" --target "${target}_fuzz"
work=$build/corpus/$target
artifacts=$build/artifacts/$target
mkdir -p "$work" "$artifacts"
# The seed corpus and the regression inputs start the run; new finds stay in
# the working copy (merge the useful ones back with -merge=1 by hand).
for seed in "$root/fuzz/corpus/$target" "$root/fuzz/regressions/$target"; do
  if [[ -d $seed ]]; then cp -n "$seed"/* "$work"/ 2>/dev/null || true; fi
done
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS=suppressions=$root/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}
# A target's own standing options (fuzz/TARGET.options, one per line), then the caller's.
options=()
if [[ -f $root/fuzz/$target.options ]]; then mapfile -t options < "$root/fuzz/$target.options"; fi
exec "$build/${target}_fuzz" "$work" -max_total_time="$seconds" -artifact_prefix="$artifacts/" \
  -print_final_stats=1 "${options[@]}" "$@"
