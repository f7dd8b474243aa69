#!/bin/bash
# "/autorun" starts the program hidden in the tray: the icon appears and the main window does
# not; a left click on the icon restores the window.

# shellcheck source=../lib.sh
source "$(dirname "$0")/../lib.sh"

start_display
start_tray
start_viewer /autorun

wait_for 20 "the tray icon" tray_icon_shown
# The menu opens only once the program runs its event loop, after anything it showed at
# start-up has reached the X server: a main window shown at start would be visible by now.
open_tray_menu
main_window_hidden || fail "the main window is shown after a start with /autorun"
xdotool key Escape
wait_for 10 "the tray menu to close" tray_menu_closed
main_window_hidden || fail "the main window is shown after a start with /autorun"
expect_viewer_running

log "left click on the tray icon"
click_tray_icon 1
wait_for 10 "the main window to come out of the tray" main_window_visible
screenshot restored

exit_from_tray
expect_viewer_exit
log "passed"
