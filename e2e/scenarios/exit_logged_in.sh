#!/bin/bash
# "Exit" in the tray menu while logged in: the program ends, its logout request reaches the
# service, and the settings file holds the window layout.

# shellcheck source=../lib.sh
source "$(dirname "$0")/../lib.sh"

start_logged_in
[[ -z "$(ini_plain Layout mfw)" ]] || fail "the settings file holds a window layout before Exit"
# The window's size as it shows: at least the designed 600 x 400 (700 wide with the report's trend
# column), grown with the desktop's font.
eval "$(xdotool getwindowgeometry --shell "$(main_window)")"
((WIDTH >= 600 && HEIGHT >= 400)) || fail "the window shows at $WIDTH x $HEIGHT"

exit_from_tray
expect_viewer_exit
wait_for 10 "the logout request at the service" request_logged logout 200

# The window kept its place from the form, 301, 261, and the size it showed with.
expect_equal "[Layout] mfl" 301 "$(ini_plain Layout mfl)"
expect_equal "[Layout] mft" 261 "$(ini_plain Layout mft)"
expect_equal "[Layout] mfw" "$WIDTH" "$(ini_plain Layout mfw)"
expect_equal "[Layout] mfh" "$HEIGHT" "$(ini_plain Layout mfh)"
log "passed"
