#!/usr/bin/env bash
# Redraws the README's pictures of the game table: the screens test draws each moment a player
# meets at phone and desktop sizes, and the ones the README shows are copied into docs/screens.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build build/release --target game_screens_test
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
NEXTCARD_SCREENS_DIR="$out" build/release/tests/game/game_screens_test
mkdir -p docs/screens
for shot in 390x844/opening 390x844/joker-offer 390x844/shield-saves 390x844/defeat 320x568/pause-music-off \
            1280x720/joker-offer; do
  cp "$out/$shot.png" "docs/screens/${shot//\//-}.png"
done
