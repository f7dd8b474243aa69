#!/bin/bash
# The service ends an idle session (as after the laptop slept past its limit): Refresh finds it
# ended, and with auto-login on the program logs in again by itself, without a box, and shows
# the report; it stays logged in.

# shellcheck source=../lib.sh
source "$(dirname "$0")/../lib.sh"

IDLE_SECONDS=2
start_logged_in --session-idle "$IDLE_SECONDS"
logged_in_at=$(date +%s)

# The service's idle limit is a time: it has passed once the clock is beyond it.
idle_limit_passed() {
    (($(date +%s) > logged_in_at + IDLE_SECONDS + 1))
}
wait_for 10 "the session's idle limit to pass" idle_limit_passed

requests_of() {
    grep -c "POST /desktop/viewerv0\.php action=$1 " "$E2E_WORK/requests.log" || true
}
more_requests_of() {
    (($(requests_of "$1") >= $2))
}
reports=$(status_count 1 "Generated: ")
log "clicking Refresh"
xdotool mousemove --window "$(main_window)" 88 48 click 1
wait_for 20 "a second login at the service" more_requests_of login 2
wait_for 20 "the report after it" more_requests_of summary 3
wait_for 20 "the report shown again" status_logged_more 1 "Generated: " "$reports"

expect_viewer_running
box_closed '^Warning$' || fail "a warning box is shown"
last_state=$(grep -oE 'status panel 0 : .*' "$E2E_WORK/viewer.err" | tail -n 1)
expect_equal "the last connection state" "status panel 0 : Logged In" "$last_state"
expect_equal "logins at the service" 2 "$(requests_of login)"
screenshot logged-in-again
log "passed"
