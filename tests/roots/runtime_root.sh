#!/usr/bin/env bash
# Makes, once, the runtime root of the named Debian suite (bullseye: Debian 11, trixie:
# Debian 13) and prints its folder: minbase and only the libraries a game's system is
# sure to have (no libsoup, libsecret, GTK or WebKitGTK), with curl for the stand-in
# browser. Debian 13 names the 64-bit-time builds of GLib and libcurl with "t64".
# Usage: runtime_root.sh SUITE. Needs root.
set -euo pipefail
suite=$1
case $suite in
  bullseye) t64= ;;
  trixie) t64=t64 ;;
  *) echo "runtime_root.sh: no runtime root for $suite" >&2; exit 2 ;;
esac
exec bash "$(dirname "$0")/../../scripts/debian-root" "parlevo-runtime-$suite" "$suite" \
  libc6 libstdc++6 libgcc-s1 "libglib2.0-0$t64" libdbus-1-3 "libcurl4$t64" \
  "libcurl3$t64-gnutls" ca-certificates curl
