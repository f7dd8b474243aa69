#!/bin/bash
# "Exit" in the tray menu while logged in, with the service gone: the program still ends at
# once with its settings saved; the logout request that cannot be delivered changes nothing.
# Neither the progress window ("Logging out...") on screen, which refuses to be closed, nor the
# logout that fails holds the program back.

# shellcheck source=../lib.sh
source "$(dirname "$0")/../lib.sh"

start_logged_in
eval "$(xdotool getwindowgeometry --shell "$(main_window)")"
stop_server

exit_from_tray
expect_viewer_exit 10
expect_equal "[Layout] mfw" "$WIDTH" "$(ini_plain Layout mfw)"
log "passed"
