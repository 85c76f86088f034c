#!/usr/bin/env bash
# Assembles the Unity package from its sources and the built natives, then packs it
# as the Package Manager's tarball (an npm-style archive under "package/").
# The natives ship stripped; their debug info goes beside the package, to
# OUTPUT_DIR.debug/NAME.debug (for crash reports), named by each native's .gnu_debuglink.
# Usage: assemble.sh SOURCE_DIR OUTPUT_DIR TARBALL NATIVE...
set -euo pipefail
source=$1 out=$2 tarball=$3
shift 3
staged=$out.staging
debug=$out.debug
rm -rf "$staged" "$debug"
mkdir -p "$staged" "$debug"
for entry in package.json README.md CHANGELOG.md LICENSE.md Runtime Editor 'Samples~' 'Documentation~'; do
  # -L: the manual is docs/unity.md, linked into Documentation~.
  cp -RL "$source/$entry" "$staged/"
  [ -e "$source/$entry.meta" ] && cp "$source/$entry.meta" "$staged/"
done
plugins=$staged/Runtime/Plugins/Linux/x86_64
for native in "$@"; do
  shipped=$plugins/$(basename "$native")
  cp "$native" "$shipped"
  kept=
  if readelf -S --wide "$shipped" | grep -q ' \.debug_info '; then
    kept=$debug/$(basename "$native").debug
    objcopy --only-keep-debug "$shipped" "$kept"
  fi
  strip --strip-unneeded "$shipped"
  [ -z "$kept" ] || objcopy --add-gnu-debuglink="$kept" "$shipped"
done
rm -rf "$out"
mv "$staged" "$out"
# Fixed owner, order and times: the same build gives the same tarball.
tar -czf "$tarball.tmp" --sort=name --owner=0 --group=0 --numeric-owner --mtime=@0 \
    --transform "s,^$(basename "$out"),package," -C "$(dirname "$out")" "$(basename "$out")"
mv "$tarball.tmp" "$tarball"
