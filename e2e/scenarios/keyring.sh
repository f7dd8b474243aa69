#!/bin/bash
# The saved password in a real Secret Service: gnome-keyring-daemon on the run's private session
# bus (dbus-run-session), its login keyring made and unlocked for the run. A login typed in with
# "Save Password" puts the password into the keyring and never into the settings file; the next
# start logs in by itself with the password from the keyring; a login with "Save Password"
# cleared takes it out of the keyring again.

# shellcheck source=../lib.sh
source "$(dirname "$0")/../lib.sh"

: "${DBUS_SESSION_BUS_ADDRESS:?no session bus: run this under dbus-run-session}"
for tool in gnome-keyring-daemon secret-tool; do
    command -v "$tool" >/dev/null ||
        { echo "$tool is missing (scripts/install-deps.sh installs it)" >&2 && exit 1; }
done

start_display
start_tray
start_server --account "$ACCOUNT:$PASSWORD:1"
# The program of this run reaches the private session bus, and with it the keyring.
X_ENV+=(DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS")

# The keyring daemon keeps its files in the run's home folder; the password given on stdin makes
# and unlocks the login keyring.
printf 'unlock-for-the-run' |
    "${X_ENV[@]}" gnome-keyring-daemon --unlock --components=secrets >"$E2E_WORK/keyring.out" 2>&1
"${X_ENV[@]}" gnome-keyring-daemon --start --components=secrets >>"$E2E_WORK/keyring.out" 2>&1
E2E_LOG_RULES="vantiro.session.debug=true;vantiro.settings.debug=true"

# The account's entry in the keyring, found by the attributes the program's keyring library
# gives it, as any other Secret Service client sees it.
keyring_entries() {
    "${X_ENV[@]}" secret-tool search --all user "$ACCOUNT" 2>&1 | grep -c '^secret = ' || true
}
keyring_secret() {
    "${X_ENV[@]}" secret-tool search --all user "$ACCOUNT" 2>/dev/null | sed -n 's/^secret = //p'
}
keyring_logged() {
    grep -qF "keyring $1" "$E2E_WORK/viewer.err"
}
login_count() {
    grep -c "POST /desktop/viewerv0\.php action=login account=\"$ACCOUNT\" status=200\$" \
        "$E2E_WORK/requests.log" || true
}
logins_at_least() {
    (($(login_count) >= $1))
}
password_never_in_file() {
    ! grep -qF "$PASSWORD" "$E2E_SETTINGS" ||
        fail "the settings file holds the password in the clear"
    expect_equal "[Account] Password" "" "$(ini_get Account Password)"
}

# 1. A new user types the account and the password; "Save Password" is checked by default.
start_viewer
wait_for 20 "the main window" main_window_visible
xdotool windowfocus --sync "$(main_window)"
xdotool type --delay 20 "$ACCOUNT"
xdotool key Tab
xdotool type --delay 20 "$PASSWORD"
xdotool key Return
wait_for 20 "the login request at the service" logins_at_least 1
wait_for 20 "the status text \"Generated: \"" status_logged 1 "Generated: "
wait_for 20 "the keyring to take the password" keyring_logged "write: done"
expect_equal "password in the keyring" "$PASSWORD" "$(keyring_secret)"
password_never_in_file
box_closed '^Vantiro Viewer$' || fail "a box is shown after a login with a keyring at hand"
exit_from_main_menu
expect_viewer_exit

# 2. The next start logs in by itself with the password from the keyring.
: >"$E2E_WORK/viewer.err"
start_viewer
wait_for 20 "the keyring's answer" keyring_logged "read: found"
wait_for 20 "the automatic login at the service" logins_at_least 2
wait_for 20 "the status text \"Generated: \"" status_logged 1 "Generated: "
status_logged 0 "Logged In" || fail "the status bar never read \"Logged In\""
password_never_in_file
exit_from_main_menu
expect_viewer_exit

# 3. Automatic login off; the password still comes from the keyring. Save Password cleared,
# Login: the keyring entry is gone, and the start after that finds no password.
"$VANTIRO_E2E_INI" write-bool "$E2E_SETTINGS" Settings autologin 0
: >"$E2E_WORK/viewer.err"
start_viewer
wait_for 20 "the main window" main_window_visible
wait_for 20 "the keyring's answer" keyring_logged "read: found"
xdotool windowfocus --sync "$(main_window)"
# The keyboard starts in the password field: Tab to "Save Password", clear it, Tab to Login.
xdotool key Tab space Tab space
wait_for 20 "the login request at the service" logins_at_least 3
wait_for 20 "the keyring to forget the password" keyring_logged "forget: done"
expect_equal "keyring entries of $ACCOUNT" 0 "$(keyring_entries)"
password_never_in_file
# The File menu gains items when the report arrives: the menu is used once it has.
wait_for 20 "the status text \"Generated: \"" status_logged 1 "Generated: "
exit_from_main_menu
expect_viewer_exit

: >"$E2E_WORK/viewer.err"
start_viewer
wait_for 20 "the keyring's answer" keyring_logged "read: not found"
exit_from_main_menu
expect_viewer_exit
log "passed"
