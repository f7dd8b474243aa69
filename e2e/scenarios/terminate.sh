#!/bin/bash
# The desktop session ends (SIGTERM, as at a logout of the desktop or a shutdown) while the
# program is logged in: it ends as its Exit command does, with its logout request at the
# service and the settings file saved, and with status 0.

# shellcheck source=../lib.sh
source "$(dirname "$0")/../lib.sh"

start_logged_in
[[ -z "$(ini_plain Layout mfl)" ]] || fail "the settings file holds a window layout before the end"

log "sending SIGTERM"
kill -TERM "$E2E_VIEWER_PID"
expect_viewer_exit 20
wait_for 10 "the logout request at the service" request_logged logout 200
expect_equal "[Layout] mfl" 301 "$(ini_plain Layout mfl)"
expect_equal "[Layout] mft" 261 "$(ini_plain Layout mft)"
expect_equal "[Settings] autologin" 1 "$(ini_plain Settings autologin)"
log "passed"
