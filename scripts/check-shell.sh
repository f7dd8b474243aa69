#!/usr/bin/env bash
# Runs shellcheck on every shell script of the tree: the files ending in .sh and the files
# without an extension that start with a sh or bash "#!" line (.ci/run), apart from the fuzz
# corpus, whose inputs are data. Prints what it finds and exits 1 when it finds anything.
#
#   scripts/check-shell.sh [source root]
#
# A script that sources another names it with a "# shellcheck source=<path>" comment, relative
# to its own folder, so that shellcheck follows it. SHELLCHECK names the shellcheck to use.
set -euo pipefail

root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
shellcheck=${SHELLCHECK:-shellcheck}
cd "$root"

if ! command -v "$shellcheck" >/dev/null; then
    echo "check-shell: $shellcheck not found (scripts/install-deps.sh installs it)" >&2
    exit 2
fi

candidates=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t candidates < <(git ls-files --cached --others --exclude-standard)
else
    mapfile -t candidates < <(find . -name 'build*' -prune -o -type f -printf '%P\n' | sort)
fi
scripts=()
for file in "${candidates[@]}"; do
    [[ -f "$file" && "$file" != */fuzz/corpus/* ]] || continue
    name=${file##*/}
    if [[ "$name" == *.sh ]]; then
        scripts+=("$file")
    elif [[ "$name" != *.* ]] && head -n 1 -- "$file" | grep -qE '^#!(/usr)?/bin/(env )?(ba)?sh\b'; then
        scripts+=("$file")
    fi
done
if [[ ${#scripts[@]} -eq 0 ]]; then
    echo "check-shell: no shell scripts under $root" >&2
    exit 2
fi

if ! "$shellcheck" --external-sources --source-path=SCRIPTDIR --format=gcc -- "${scripts[@]}"; then
    echo "check-shell: shellcheck finds faults in the scripts above (of ${#scripts[@]})" >&2
    exit 1
fi
echo "check-shell: shellcheck finds nothing in ${#scripts[@]} scripts"
