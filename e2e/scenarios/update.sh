#!/bin/bash
# Software update against the reference service. The program of this run is the build that
# trusts the build tree's test key; the service offers a newer version whose file is that
# program with some bytes appended, signed with the test key.
#
# First update: "Check for Software Updates..." in the Help menu, Yes to the question, the
# download completes and is verified, OK in the wizard. The program ends; the hand-over
# helper, started from a private folder, waits as long as anything runs the program file,
# then puts the downloaded file in place (the served bytes, executable as before, no backup
# or temporary file left) and starts the program again with "/afterupgrade0".
#
# Second update, with the restarted program: the offered file is changed after signing. The
# download completes, the verification refuses it, the user is told, and the program file
# stays as it was, with the program still running. Exit from the File menu ends it.

VANTIRO_E2E_VIEWER="${VANTIRO_E2E_VIEWER_TESTKEY:?path of vantiro-viewer-testkey}"
: "${VANTIRO_E2E_UPDATE_KEY:?path of the update test key (minisign secret key)}"

# shellcheck source=../lib.sh
source "$(dirname "$0")/../lib.sh"

for tool in minisign cmp od dd; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done

# The update checker's steps are logged by the update logging category.
E2E_LOG_RULES="vantiro.session.debug=true;vantiro.update.debug=true"

# The question, the wizard and the update's own boxes share this title.
WIZARD_TITLE='^Application update wizard$'
UPDATE_DIR="$E2E_WORK/updates"
SERVED="$UPDATE_DIR/vantiro-viewer"
ORIGINAL="$E2E_WORK/original"       # the program as installed before the first update
NEW_VERSION="$E2E_WORK/new-version" # the bytes the first update installs
mkdir "$UPDATE_DIR"
cp "$E2E_VIEWER" "$ORIGINAL"
original_mode=$(stat -c %a "$E2E_VIEWER")

# ---- what the service offers ----

# The newer version: the same program with bytes appended (an ELF file runs with them), so
# that the installed file and the served one differ.
cp "$E2E_VIEWER" "$SERVED"
printf '\nnewer version of the end-to-end run %s\n' "$E2E_NAME" >>"$SERVED"
cp "$SERVED" "$NEW_VERSION"
cmp -s "$SERVED" "$ORIGINAL" && fail "the served file equals the installed one"
# The trusted comment names the file and the version offered below, as the program requires.
OFFERED_VERSION=0.1.05020101.1
minisign -S -s "$VANTIRO_E2E_UPDATE_KEY" -m "$SERVED" \
    -t "file:vantiro-viewer version:$OFFERED_VERSION" >/dev/null </dev/null ||
    fail "minisign could not sign $SERVED"

start_display
start_tray
start_server --update-dir "$UPDATE_DIR"
printf '#version=%s\r\n#url=%s/desktop/vantiro-viewer\r\n' "$OFFERED_VERSION" "$E2E_BASE_URL" \
    >"$UPDATE_DIR/updater.info"

# ---- helpers ----

# processes_running PROGRAM ARGUMENTS...: the processes whose command line is a program that
# matches the glob PROGRAM followed by exactly ARGUMENTS.
processes_running() {
    local program=$1 dir i
    shift
    local -a words
    for dir in /proc/[0-9]*; do
        words=()
        mapfile -d '' -t words 2>/dev/null <"$dir/cmdline" || continue
        ((${#words[@]} == $# + 1)) || continue
        # shellcheck disable=SC2053 # PROGRAM is a pattern
        [[ "${words[0]}" == $program ]] || continue
        local same=1
        for ((i = 1; i <= $#; i++)); do
            [[ "${words[i]}" == "${!i}" ]] || same=0
        done
        if ((same)); then
            echo "${dir#/proc/}"
        fi
    done
}

process_found() {
    [[ -n "$(processes_running "$@")" ]]
}

# requests_for NAME: how often the service answered GET /desktop/NAME with status 200.
requests_for() {
    grep -c "GET /desktop/${1//./\\.} .*status=200\$" "$E2E_WORK/requests.log" || true
}

logged_count() {
    grep -cF -- "$1" "$E2E_WORK/viewer.err" || true
}

logged_more() {
    (($(logged_count "$1") > $2))
}

VERIFIED='update files verified'
REFUSED='update file "vantiro-viewer" refused:'

# download_decided VERIFIED REFUSED: the checker has logged more verifications or more
# refusals than the counts given.
download_decided() {
    logged_more "$VERIFIED" "$1" || logged_more "$REFUSED" "$2"
}

window_modal() {
    [[ "$(xprop -id "$1" _NET_WM_STATE 2>/dev/null)" == *_NET_WM_STATE_MODAL* ]]
}

# update_windows KIND: the update's visible windows of one kind: "box" for its message boxes
# (the question, the failure box; modal), "wizard" for the wizard (modeless).
update_windows() {
    local window kind
    for window in $(visible_dialogs "$WIZARD_TITLE"); do
        kind=wizard
        if window_modal "$window"; then
            kind=box
        fi
        if [[ "$kind" == "$1" ]]; then
            echo "$window"
        fi
    done
    return 0
}

update_window_shown() {
    [[ -n "$(update_windows "$1")" ]]
}

no_update_leftovers() {
    local leftovers
    leftovers=$(find "$E2E_APP_DIR" -maxdepth 1 \( -name '*.uTMP' -o -name '*.uBAK' \) \
        -printf '%f ')
    [[ -z "$leftovers" ]] || fail "left in the program's folder: $leftovers"
}

# check_and_answer_yes NUMBER: the Help menu's last item, then the question, answered Yes.
check_and_answer_yes() {
    log "choosing \"Check for Software Updates...\" in the Help menu"
    choose_main_menu_item 2 Up
    wait_for 20 "the update question" update_window_shown box
    screenshot "question-$1"
    log "answering Yes"
    dismiss_box "$WIZARD_TITLE" >/dev/null # Return: "&Yes" is the default button
}

# The program file cannot be opened for writing while any process runs it. This holder is a
# copy of the program run from the same file without a display and with a runtime folder of
# its own, so that it is not taken for a second copy of the program of the run.
start_file_holder() {
    mkdir -m 0700 "$E2E_WORK/holder-runtime" "$E2E_WORK/holder-tmp"
    env -i PATH="$PATH" HOME="$E2E_HOME" XDG_RUNTIME_DIR="$E2E_WORK/holder-runtime" \
        TMPDIR="$E2E_WORK/holder-tmp" QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 LC_ALL=C.UTF-8 \
        VANTIRO_BASE_URL="http://127.0.0.1:9" "$E2E_VIEWER" >"$E2E_WORK/holder.out" \
        2>"$E2E_WORK/holder.err" &
    holder_pid=$!
    E2E_PIDS+=("$holder_pid")
    wait_for 10 "the holder to run the program file" runs_program_file "$holder_pid"
}

runs_program_file() {
    [[ "$(readlink "/proc/$1/exe")" == "$E2E_VIEWER" ]]
}

# ---- the first update: installed ----

start_viewer
wait_for 20 "the main window" main_window_visible

check_and_answer_yes 1
wait_for 20 "the update wizard" update_window_shown wizard
wizard=$(update_windows wizard)
wait_for 60 "the download to be verified or refused" download_decided 0 0
screenshot completed
logged_more "$VERIFIED" 0 ||
    fail "the download was refused: $(grep -F "$REFUSED" "$E2E_WORK/viewer.err")"
expect_equal "information file requests" 1 "$(requests_for updater.info)"
expect_equal "program file requests" 1 "$(requests_for vantiro-viewer)"
expect_equal "signature requests" 1 "$(requests_for vantiro-viewer.minisig)"

start_file_holder
log "pressing OK in the wizard"
xdotool windowfocus "$wizard"
xdotool key Return # "&OK" is the default button of the completion page
expect_viewer_exit 20
# Ending for the hand-over is not an Exit: the settings file is not written.
[[ ! -e "$E2E_SETTINGS" ]] || fail "the settings file was written when the program ended"

# The helper waits in a private folder of the temporary folder while the file is busy.
wait_for 10 "the hand-over helper" process_found "$E2E_TMP/vantiro-update-??????/Upgrader3" \
    "$E2E_VIEWER" + /afterupgrade0
helper_pid=$(processes_running "$E2E_TMP/vantiro-update-??????/Upgrader3" "$E2E_VIEWER" + \
    /afterupgrade0)
E2E_PIDS+=("$helper_pid")
helper_folder=$(dirname "$(readlink "/proc/$helper_pid/exe")")
log "hand-over helper $helper_pid in $helper_folder"
[[ "$helper_folder" == "$E2E_TMP"/vantiro-update-?????? ]] ||
    fail "the helper does not run from a private folder of the temporary folder: $helper_folder"
expect_equal "the helper folder's mode and owner" "700 $(id -u)" \
    "$(stat -c '%a %u' "$helper_folder")"
running "$helper_pid" || fail "the helper did not wait for the program file"
cmp -s "$E2E_VIEWER" "$ORIGINAL" || fail "the program file changed while it was still running"
cmp -s "$E2E_VIEWER.uTMP" "$NEW_VERSION" ||
    fail "the downloaded file does not hold the served bytes"
process_found "$E2E_VIEWER" /afterupgrade0 && fail "the program started again too early"

log "ending the holder"
stop_process "$holder_pid"
wait_for 20 "the program to start again with /afterupgrade0" process_found "$E2E_VIEWER" \
    /afterupgrade0
restarted=$(processes_running "$E2E_VIEWER" /afterupgrade0)
E2E_PIDS+=("$restarted")
E2E_VIEWER_PID=$restarted
log "program started again (pid $restarted)"
expect_equal "copies started again" 1 "$(wc -w <<<"$restarted")"
wait_for 10 "the helper to end" not_running "$helper_pid"

cmp -s "$E2E_VIEWER" "$NEW_VERSION" || fail "the program file does not hold the served bytes"
[[ -x "$E2E_VIEWER" ]] || fail "the new program file is not executable"
expect_equal "the program file's mode" "$original_mode" "$(stat -c %a "$E2E_VIEWER")"
no_update_leftovers
# The process runs the new file, not a deleted old one.
expect_equal "the restarted program's file" "$E2E_VIEWER" "$(readlink "/proc/$restarted/exe")"
cmp -s "/proc/$restarted/exe" "$NEW_VERSION" || fail "the restarted program is not the new one"

wait_for 20 "the main window of the new version" main_window_visible
# At start the program removes what earlier hand-overs left in the temporary folder.
[[ ! -e "$helper_folder" ]] || fail "the helper's folder is still there: $helper_folder"
screenshot restarted

# ---- the second update: a changed file is refused ----

# One byte in the middle of the file changes after it was signed.
offset=$(($(stat -c %s "$SERVED") / 2))
byte=$(od -An -tu1 -j "$offset" -N1 "$SERVED" | tr -d ' ')
# shellcheck disable=SC2059 # the format is the byte's octal escape
printf "\\$(printf '%03o' $((byte ^ 1)))" |
    dd of="$SERVED" bs=1 seek="$offset" conv=notrunc status=none
cmp -s "$SERVED" "$NEW_VERSION" && fail "the served file did not change"

verifications=$(logged_count "$VERIFIED")
refusals=$(logged_count "$REFUSED")
check_and_answer_yes 2
# The download and its check may be over before the wizard is seen here.
wait_for 60 "the download to be verified or refused" download_decided "$verifications" "$refusals"
logged_more "$REFUSED" "$refusals" || fail "the program did not refuse the changed file"
logged_more "$VERIFIED" "$verifications" && fail "the program verified the changed file"
# The wizard closes, and a box of the update tells the user.
wait_for 20 "the failure box" update_window_shown box
screenshot refused
update_window_shown wizard && fail "the wizard is still shown after the refusal"
expect_equal "information file requests" 2 "$(requests_for updater.info)"
expect_equal "program file requests" 2 "$(requests_for vantiro-viewer)"
expect_equal "signature requests" 2 "$(requests_for vantiro-viewer.minisig)"
dismiss_box "$WIZARD_TITLE" >/dev/null

cmp -s "$E2E_VIEWER" "$NEW_VERSION" || fail "the refused update changed the program file"
no_update_leftovers
expect_viewer_running
main_window_visible || fail "the main window is gone after the refused update"
process_found "$E2E_TMP/vantiro-update-??????/Upgrader3" "$E2E_VIEWER" + /afterupgrade0 &&
    fail "a hand-over helper runs after the refused update"

# ---- the end ----

exit_from_main_menu
wait_for 15 "the program to end" not_running "$restarted"
[[ -n "$(ini_plain Layout mfw)" ]] || fail "no window layout in the settings file after Exit"
leftover=$(find "$E2E_TMP" -mindepth 1 -maxdepth 1 -name 'vantiro-update-*')
[[ -z "$leftover" ]] || fail "left in the temporary folder: $leftover"
# Nothing of the run's folders runs any more: no copy of the program, no helper.
for dir in /proc/[0-9]*; do
    file=$(readlink "$dir/exe" 2>/dev/null) || continue
    [[ "$file" != "$E2E_WORK"/* ]] || fail "still running: ${dir#/proc/} $file"
done
log "passed"
