#!/usr/bin/env bash
# Installs what is missing, builds the program and starts its main job.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup-deps.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [[ -x build/client/zipai ]]; then
  exec build/client/zipai "$@"
fi
echo "The game client is not built yet: this builds the libraries and runs their benchmark programs."
for bench in build/bench/*_bench; do
  [[ -x "$bench" ]] && "$bench" --benchmark_min_time=0.05
done
