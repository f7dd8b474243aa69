#!/bin/bash
# Auto-login from a prepared settings file against the reference service: the login and then
# the summary request reach the service, the first report fills the tree (its one site is
# expanded and remembered in the settings file) and the status bar reads "Generated: ...".

# shellcheck source=../lib.sh
source "$(dirname "$0")/../lib.sh"

start_logged_in

# The requests in the order the program sent them, as the service saw them.
actions=$(sed -n 's/.* POST \/desktop\/viewerv0\.php action=\([a-z]*\) account="\([^"]*\)" status=\([0-9]*\)$/\1 \2 \3/p' \
    "$E2E_WORK/requests.log" | tr '\n' ';')
expect_equal "requests at the service" "login $ACCOUNT 200;summary $ACCOUNT 200;" "$actions"

# The first load of a one-site report expands the site, and the tree writes that down.
expect_equal "[Site.$SITE] expanded" 1 "$(ini_plain "Site.$SITE" expanded)"
# A successful login stores the account name. The older file's password leaves the file only
# once a keyring has taken it: there is none here, so it stays, and the next start still logs in.
expect_equal "[Account] Username" "$ACCOUNT" "$(ini_get Account Username)"
expect_equal "[Account] Password" "$PASSWORD" "$(ini_get Account Password)"

main_window_visible || fail "the main window is not shown"
status_logged 0 "Logged In" || fail "the status bar never read \"Logged In\""
screenshot report
log "passed"
