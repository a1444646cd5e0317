#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test.
#   scripts/test.sh            optimised build (build/release)
#   scripts/test.sh dev        AddressSanitizer + UBSan build (build/dev)
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}

bash scripts/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
