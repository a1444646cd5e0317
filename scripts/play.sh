#!/usr/bin/env bash
# Installs what is missing, builds and starts the game in its window on its embedded backend.
# Extra arguments go to the game (for example --headless --runs 3 --seed 7).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target nextcard
exec build/release/apps/nextcard/nextcard "$@"
