#!/usr/bin/env bash
# Installs what is missing, builds the program and starts its main job.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup-deps.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [[ -x build/tools/demo/demo ]]; then
  exec build/tools/demo/demo "$@"
fi
echo "The game client is not built yet; the libraries and their tests are (run scripts/test.sh)."
