#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test.
#   scripts/test.sh            optimised build (build/release)
#   scripts/test.sh dev        AddressSanitizer + UBSan build (build/dev)
#   scripts/test.sh tsan       ThreadSanitizer build of the server's concurrency tests only
#                              (build/tsan; the preset names the targets and the tests)
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}

bash scripts/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
