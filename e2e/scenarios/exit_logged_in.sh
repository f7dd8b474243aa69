#!/bin/bash
# "Exit" in the tray menu while logged in: the program ends, its logout request reaches the
# service, and the settings file holds the window layout.

# shellcheck source=../lib.sh
source "$(dirname "$0")/../lib.sh"

start_logged_in
[[ -z "$(ini_plain Layout mfw)" ]] || fail "the settings file holds a window layout before Exit"

exit_from_tray
expect_viewer_exit
wait_for 10 "the logout request at the service" request_logged logout 200

# The window kept its place and size from the form: 600 x 400 at 301, 261.
expect_equal "[Layout] mfl" 301 "$(ini_plain Layout mfl)"
expect_equal "[Layout] mft" 261 "$(ini_plain Layout mft)"
expect_equal "[Layout] mfw" 600 "$(ini_plain Layout mfw)"
expect_equal "[Layout] mfh" 400 "$(ini_plain Layout mfh)"
log "passed"
