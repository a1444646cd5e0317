#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing, then the
# country flag pictures (scripts/fetch_flags.sh).
# Quick when everything is there: it asks dpkg first and runs apt-get only for what lacks.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config clang-14 libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libboost-dev nlohmann-json3-dev libcli11-dev libsqlite3-dev libcurl4-openssl-dev libssl-dev
  libmaxminddb-dev libmaxmind-db-writer-perl libicu-dev
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libpng-dev fonts-dejavu-core
  xvfb xauth xdotool
  curl ca-certificates librsvg2-bin
)

missing=()
for pkg in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

bash "$(dirname "$0")/fetch_flags.sh"
