#!/usr/bin/env bash
# parlevo-host's commands against the emulator it starts: the printed lines and the
# exit statuses. Runs inside tests/desktop/session.sh, so the token persists in that
# session's keyring between the host processes of a group.
# Arguments: GROUP (calls or windows) PARLEVO_HOST A_MODULE_WITHOUT_THE_EXPORTS
#   STAND_IN_BROWSER_DIR (holds the tests' xdg-open)
set -uo pipefail
group=$1 host=$2 not_plugin=$3 stand_in=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$work/out err=$work/err
failures=0

fail() {
  echo "FAIL ($case): $*" >&2
  sed 's/^/  stdout: /' "$out" >&2
  sed 's/^/  stderr: /' "$err" >&2
  failures=$((failures + 1))
}

# run STATUS ARGS...: runs the host, keeping its output for the checks after it.
run() {
  local want=$1
  shift
  "$host" "$@" >"$out" 2>"$err"
  local got=$?
  [ "$got" -eq "$want" ] || fail "exit status $got, not $want, for: $*"
}
has_line() { grep -qxF -- "$1" "$out" || fail "no line \"$1\""; }
lacks_match() { ! grep -qE -- "$1" "$out" || fail "a line matches \"$1\""; }
says() { grep -qF -- "$1" "$err" || fail "stderr does not say \"$1\""; }
quiet() { [ ! -s "$err" ] || fail "stderr is not empty"; }

# flow CASE SCENARIO LINE_PATTERN COMMANDS...: a flow through a window whose page
# acts by itself ends with the line.
flow() {
  case=$1
  local scenario=$2 pattern=$3
  shift 3
  run 0 --timeout 20 --emulator-scenario "$scenario" "$@"
  grep -qE -- "$pattern" "$out" || fail "no line matches \"$pattern\""
}

windows_cases() {
  local acting='{"facebook_logged_in": true, "auto_submit": true}'
  flow "a dialog ends at its redirect address" "$acting" \
    '^message FacebookMac dialogFinishedWithUrl https://127\.0\.0\.1:[0-9]+/dialog/return\?post_id=123_456$' \
    facebook-init 123 -- facebook-dialog feed 'https://{emulator}/dialog/return' \
    '{"access_token":"EMUTOKEN123abc"}'
  flow "the tweet intent completes" "$acting" '^message TwitterMac webIntentFinished $' \
    twitter-intent "hello there" https://example.invalid/
  printf 'GIF89a' >"$work/image.gif"
  flow "an image upload answers with the body" '{}' \
    '^message TwitterMac postImageSucceeded \{"id_str":"1","text":"ok"\}$' \
    twitter-post-image status "$work/image.gif" 'OAuth oauth_consumer_key="k"'
  flow "a dropped upload fails" '{"upload_drop": true}' '^message TwitterMac postImageFailed .+' \
    twitter-post-image status "$work/image.gif" 'OAuth oauth_consumer_key="k"'
  has_line "request https POST /1.1/statuses/update_with_media.json"
  PATH=$stand_in:$PATH PARLEVO_LOOPBACK_PORT=0 flow "a login through the browser agent" \
    '{"auto_submit": true}' '^message FacebookMac didReceiveAccessToken EMUTOKEN123abc$' \
    --login-agent browser facebook-init 123 -- facebook-login email,user_photos
  echo "CLIENTTOKEN0" >"$work/client-token"
  PATH=$stand_in:$PATH flow "a login by a device code, entered in the browser" \
    '{"auto_submit": true, "device_interval": 1}' \
    '^message FacebookMac didReceiveAccessToken EMUTOKEN123abc$' \
    --login-agent device --facebook-client-token-file "$work/client-token" \
    facebook-init 123 -- facebook-login email,user_friends
  grep -qE '^message FacebookMac didReceiveDeviceCode \{"user_code":"[A-Z2-9]{8}","verification_uri":"https://127\.0\.0\.1:[0-9]+/device","expires_in":420\}$' \
    "$out" || fail "no device code line"
  has_line "request https POST /device/login"
  ! grep -qF CLIENTTOKEN0 "$out" "$err" || fail "the client token was printed"
}

calls_cases() {
  case="help lists every command"
  run 0 --help
  for name in send-message facebook-init facebook-login facebook-token facebook-dialog \
    twitter-login twitter-intent twitter-post-image sharing-fetch sharing-request \
    sharing-can-share sharing-share; do
    grep -qE "^  $name " "$out" || fail "no usage line for $name"
  done
  quiet

  # Each mistake stops the host before it loads anything.
  while IFS='|' read -r case args; do
    eval "run 2 $args"
    says "usage: parlevo-host"
    [ ! -s "$out" ] || fail "printed on stdout"
  done <<'CASES'
unknown command|bogus
no command|--timeout 5
missing argument|facebook-init
too many arguments|facebook-init 1 2
empty command after --|facebook-init 1 --
unknown request method|sharing-request google me http://127.0.0.1:1/ PUT
time-out of zero|--timeout 0 facebook-token
unknown option|--fast facebook-token
unknown login agent|--login-agent tabs facebook-token
scenario without the emulator|--real --emulator-scenario '{}' facebook-token
CASES

  case="a missing export names itself and runs nothing"
  run 2 --plugin "$not_plugin" send-message A b -- facebook-token
  says "has no export UnitySendMessage, needed by send-message"
  says "has no export _facebookGetAccessToken, needed by facebook-token"
  lacks_match "^message "

  case="a scenario the emulator refuses"
  run 2 --emulator-scenario '{"no_such_key": 1}' facebook-token
  says "the emulator refused POST /_emulator/scenario"

  case="each message is one line; empty and null parameters differ"
  run 0 send-message FacebookMac probe $'two\nlines\ttab' -- send-message SharingMac empty '' -- \
    send-message TwitterMac nothing
  has_line 'message FacebookMac probe two\nlines\ttab'
  has_line 'message SharingMac empty '
  has_line 'message TwitterMac nothing (null)'
  [ "$(wc -l <"$out")" -eq 3 ] || fail "not three lines"
  quiet

  case="a function that answers at once"
  run 0 sharing-can-share '["hello"]' org.freedesktop.portal.Email
  grep -qE "^result sharing-can-share [01]$" "$out" || fail "no result line"

  case="login through the window, which submits itself once shown"
  run 0 --emulator-scenario '{"auto_submit": true}' facebook-init 123 -- facebook-login email -- \
    facebook-token
  has_line "message FacebookMac didReceiveAccessToken EMUTOKEN123abc"
  has_line "result facebook-token EMUTOKEN123abc"
  has_line "request https GET /oauth/authorize"
  has_line "request https POST /login"
  quiet

  case="a new process revives the persisted token without any page"
  run 0 facebook-init 123 -- facebook-token -- facebook-login email
  has_line "result facebook-token EMUTOKEN123abc"
  has_line "message FacebookMac didReceiveAccessToken EMUTOKEN123abc"
  lacks_match "^request "
  quiet

  case="a refused login arrives as its outcome"
  run 0 --emulator-scenario '{"facebook_logged_in": true, "facebook_outcome": "error"}' \
    facebook-init 123 -- facebook-login email,user_friends
  grep -qE "^message FacebookMac didFailWithError The.user.denied.your.request\.$" "$out" ||
    fail "no didFailWithError line"
  lacks_match "didReceiveAccessToken"

  case="no outcome within the time-out"
  run 1 --timeout 1 --emulator-scenario '{"delay_ms": 3000}' facebook-init 123 -- \
    facebook-login email --force -- facebook-token
  says "no outcome of facebook-login within 1 s"
  lacks_match "^(message|result) "
}

"${group}_cases"

case="the world is clean"
# Other hosts may be running, and one that has just ended leaves its emulator a moment
# to stop: an emulator still without its host after 3 s is one left behind.
state=$(dirname "$host")/emulator-state
orphans() {
  for pid in $(pgrep -f "emulator.py .*$state"); do
    parent=$(ps -o ppid= -p "$pid" | tr -d ' ')
    [ -n "$parent" ] && [ "$(ps -o comm= -p "$parent")" = parlevo-host ] || echo "$pid"
  done
}
left=$(orphans)
for _ in $(seq 30); do
  [ -z "$left" ] && break
  sleep 0.1
  left=$(orphans)
done
for pid in $left; do fail "emulator $pid outlived its host"; done

[ "$failures" -eq 0 ] && echo "all $group cases passed"
exit $((failures > 0))
