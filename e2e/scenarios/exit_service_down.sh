#!/bin/bash
# "Exit" in the tray menu while logged in, with the service gone: the program still ends at
# once with its settings saved; the logout request that cannot be delivered changes nothing.
#
# Known failure, kept as an expected failure in CTest: the application's quit is refused
# while the progress window ("Logging out...") is on screen, because that window refuses to
# be closed; the failed logout then shows its warnings and the program keeps running with
# neither its window nor its tray icon.

# shellcheck source=../lib.sh
source "$(dirname "$0")/../lib.sh"

start_logged_in
eval "$(xdotool getwindowgeometry --shell "$(main_window)")"
stop_server

exit_from_tray
expect_viewer_exit 10
expect_equal "[Layout] mfw" "$WIDTH" "$(ini_plain Layout mfw)"
log "passed"
