#!/usr/bin/env bash
# Runs one command in a private desktop session: temporary XDG folders, an Xvfb
# display, a private D-Bus session bus and an unlocked gnome-keyring, all stopped
# when the command ends. Options before the command:
#   --no-display   leave DISPLAY unset
#   --no-bus       no session bus at all
#   --no-keyring   a session bus without a Secret Service
set -euo pipefail
display=true bus=true keyring=true
while [ $# -gt 0 ]; do
  case "$1" in
    --no-display) display=false ;;
    --no-bus) bus=false; keyring=false ;;
    --no-keyring) keyring=false ;;
    *) break ;;
  esac
  shift
done

root=$(mktemp -d /tmp/parlevo-session.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$root"
}
trap cleanup EXIT

export HOME=$root/home XDG_CONFIG_HOME=$root/config XDG_DATA_HOME=$root/data
export XDG_CACHE_HOME=$root/cache XDG_RUNTIME_DIR=$root/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
export GTK_A11Y=none NO_AT_BRIDGE=1

if $display; then
  # -displayfd picks a free display number and tells us which. Without -noreset the
  # server starts over whenever its last client leaves, resetting the connections that
  # come meanwhile.
  exec 3<> <(:)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$root/xvfb.log" 2>&1 3>"$root/display" &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$root/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(tr -d '\n' <"$root/display")"
fi

if $bus; then
  address=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 | tr '\n' ' ')
  read -r DBUS_SESSION_BUS_ADDRESS bus_pid <<<"$address"
  export DBUS_SESSION_BUS_ADDRESS
  pids+=("$bus_pid")
fi

if $keyring; then
  # An empty password line creates and unlocks the login keyring (the default
  # collection) without a prompt; no input at all would create no keyring.
  keyring_env=$(printf '\n' | gnome-keyring-daemon --unlock --components=secrets --daemonize 2>/dev/null)
  keyring_pid=$(sed -n 's/^GNOME_KEYRING_PID=//p' <<<"$keyring_env")
  [ -n "$keyring_pid" ] && pids+=("$keyring_pid")
  # The daemon leaves with the bus; wait until the default collection answers.
  for _ in $(seq 100); do
    gdbus call --session --dest org.freedesktop.secrets \
      --object-path /org/freedesktop/secrets/aliases/default \
      --method org.freedesktop.DBus.Properties.Get org.freedesktop.Secret.Collection Locked \
      >/dev/null 2>&1 && break
    sleep 0.02
  done
fi

"$@"
