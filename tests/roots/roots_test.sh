#!/usr/bin/env bash
# The shipped natives in a runtime root (runtime_root.sh): the driver, built in the
# Debian 11 build root, loads them with RTLD_NOW, logs in to Facebook with the login
# agent left automatic (no display, so the browser agent, through the stand-in
# xdg-open), reads the token back, posts an image and logs in again by a device code
# once it has set a client token from code, all against the service emulator,
# which runs outside the root on loopback. No process may be left, in the root or of
# the emulator, and no mount.
# Usage: roots_test.sh SUITE PLUGINS_DIR DRIVER. Needs root: else sudo without a
# password, else the test is skipped (status 77).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/../.." && pwd)
suite=$1 plugins=$(realpath "$2") driver=$(realpath "$3")
if [ "$(id -u)" -ne 0 ]; then
  if sudo -n true 2>/dev/null; then exec sudo -n "$0" "$@"; fi
  echo "roots_test.sh: skipped: needs root or sudo without a password" >&2
  exit 77
fi
root=$(bash "$here/runtime_root.sh" "$suite")
token=EMUTOKEN123abc

work=$(mktemp -d)
emulator=
cleanup() {
  [ -z "$emulator" ] || { kill "$emulator" 2>/dev/null || true; wait "$emulator" || true; }
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/bin" "$work/home" "$work/emulator"
cp "$driver" "$here/xdg-open" "$here/in_root.sh" "$work/bin/"
head -c 4096 /dev/urandom >"$work/image.png"

/usr/bin/python3 "$source/tools/emulator/emulator.py" --quiet --state-dir "$work/emulator" \
  --port-file "$work/port" >/dev/null &
emulator=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || { echo "the emulator did not start"; exit 1; }
port=$(cat "$work/port")
cp "$work/emulator/cert.pem" "$work/ca.pem"
# Already logged in at the emulator: its authorize page redirects at once, as the real
# one does for a user with a session, so the stand-in browser needs no script. The
# device page offers the latest code, and the device login polls every second.
curl --silent --show-error --fail --cacert "$work/ca.pem" --output /dev/null \
  --data '{"facebook_logged_in": true, "auto_submit": true, "device_interval": 1}' \
  "https://127.0.0.1:$port/_emulator/scenario"

host=127.0.0.1:$port
status=0
bash "$source/scripts/in-root" "$root" --bind "$plugins:/parlevo/plugins:ro" \
    --bind "$work:/parlevo/test" -- \
  env -i PATH=/parlevo/test/bin:/usr/bin:/bin HOME=/parlevo/test/home \
    XDG_CONFIG_HOME=/parlevo/test/home/.config XDG_DATA_HOME=/parlevo/test/home/.local/share \
    XDG_CACHE_HOME=/parlevo/test/home/.cache PARLEVO_GRAPH_HOST="$host" \
    PARLEVO_FACEBOOK_WEB_HOST="$host" PARLEVO_TWITTER_API_HOST="$host" \
    PARLEVO_TWITTER_WEB_HOST="$host" PARLEVO_FACEBOOK_COOKIE_DOMAIN=127.0.0.1 \
    PARLEVO_EXTRA_CA_FILE=/parlevo/test/ca.pem PARLEVO_LOOPBACK_PORT=0 \
  /parlevo/test/bin/in_root.sh /parlevo/test/bin/parlevo_root_driver /parlevo/plugins "$token" \
    /parlevo/test/image.png || status=$?

# The first login went through the browser agent, the upload reached the emulator, and
# the second login was a device login.
requests=$(curl --silent --show-error --fail --cacert "$work/ca.pem" \
             "https://127.0.0.1:$port/_emulator/requests")
for path in /oauth/authorize /1.1/statuses/update_with_media.json /device/login \
  /device/login_status; do
  grep -q "\"path\": \"$path\"" <<<"$requests" || { echo "the emulator saw no $path"; status=1; }
done
if grep -q " $root/" /proc/mounts; then
  echo "left mounted under $root:"
  grep " $root/" /proc/mounts
  status=1
fi
exit $status
