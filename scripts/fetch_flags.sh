#!/usr/bin/env bash
# Installs the country flags the front end shows: the flag-icons npm package (MIT), its 4x3 SVG
# set converted to PNG, with the package's licence beside them, in third_party/flag-icons/ (kept
# out of git; the build points the front end there). The tarball comes straight from the npm
# registry with curl, so no node or npm is needed, and must match the pinned integrity.
# Quick when the same version at the same size is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

version=7.5.0
integrity=sha512-kd+MNXviFIg5hijH766tt+3x76ele1AXlo4zDdCxIvqWZhKt4T83bOtxUOOMlTx/EcFdUMH5yvQgYlFh1EqqFg==
# Pixels of each picture; the front end shows flags at about this size on a full-size window.
width=160
height=120

dest=third_party/flag-icons
stamp="flag-icons $version ${width}x${height}"
if [[ -f $dest/STAMP && $(<"$dest/STAMP") == "$stamp" && -f $dest/png/xx.png ]]; then
  exit 0
fi

for tool in curl rsvg-convert sha512sum base64 od tar; do
  command -v "$tool" >/dev/null || { echo "fetch_flags: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

mkdir -p "$dest"
tarball=$dest/flag-icons-$version.tgz
# npm's integrity is base64 of the digest; sha512sum prints hex.
want=$(printf '%s' "${integrity#sha512-}" | base64 -d | od -An -v -tx1 | tr -d ' \n')
if [[ ! -f $tarball ]] || [[ $(sha512sum "$tarball" | cut -d' ' -f1) != "$want" ]]; then
  echo "fetch_flags: downloading flag-icons $version"
  curl -fsSL --retry 3 -o "$tarball.part" "https://registry.npmjs.org/flag-icons/-/flag-icons-$version.tgz"
  if [[ $(sha512sum "$tarball.part" | cut -d' ' -f1) != "$want" ]]; then
    rm -f "$tarball.part"
    echo "fetch_flags: flag-icons-$version.tgz does not match its pinned integrity" >&2
    exit 1
  fi
  mv "$tarball.part" "$tarball"
fi

# Built aside and moved in whole, so an interrupted run never leaves a half set that looks done.
work=$(mktemp -d "$dest/.work.XXXXXX")
trap 'rm -rf "$work"' EXIT
tar -xzf "$tarball" -C "$work" package/LICENSE package/flags/4x3
mkdir "$work/png"
find "$work/package/flags/4x3" -name '*.svg' -print0 |
  xargs -0 -P "$(nproc)" -I{} sh -c \
    'rsvg-convert -w "$1" -h "$2" -o "$3/$(basename "$4" .svg).png" "$4"' _ "$width" "$height" "$work/png" {}
count=$(find "$work/png" -name '*.png' | wc -l)
svgs=$(find "$work/package/flags/4x3" -name '*.svg' | wc -l)
if ((count != svgs)); then
  echo "fetch_flags: converted $count of $svgs flags" >&2
  exit 1
fi

rm -rf "$dest/png" "$dest/LICENSE" "$dest/STAMP"
mv "$work/png" "$dest/png"
mv "$work/package/LICENSE" "$dest/LICENSE"
echo "$stamp" >"$dest/STAMP"
echo "fetch_flags: $count flags in $dest/png"
