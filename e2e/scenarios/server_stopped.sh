#!/bin/bash
# The service goes away while the program is logged in: a refresh from the tool bar fails with
# the two warnings of an unreachable service, and the program is left logged off and still
# running.

# shellcheck source=../lib.sh
source "$(dirname "$0")/../lib.sh"

start_logged_in
stop_server
expect_viewer_running

# The Refresh button is the second tool button at the top left of the window, under the menu
# bar: each button is 56 x 50 pixels with 2 pixels around and between them.
downloads=$(status_count 1 "Downloading General Summary...")
log "clicking Refresh"
xdotool mousemove --window "$(main_window)" 88 48 click 1
wait_for 10 "the refresh to start" status_logged_more 1 "Downloading General Summary..." "$downloads"
# Two warnings, one after the other: the connection failed, then "Error id: 0x002." with the
# advice to check the connection (their texts are in the screenshots).
wait_for 40 "the first warning box" box_shown '^Warning$'
screenshot warning-1
first=$(dismiss_box '^Warning$')
wait_for 10 "the second warning box" another_box_shown '^Warning$' "$first"
screenshot warning-2
dismiss_box '^Warning$' >/dev/null
wait_for 10 "the status text \"Logged Off\"" status_logged 0 "Logged Off"

expect_viewer_running
main_window_visible || fail "the main window is gone after the failed refresh"
requests=$(grep -c 'POST /desktop/viewerv0\.php' "$E2E_WORK/requests.log")
expect_equal "requests at the service" 2 "$requests"
log "passed"
