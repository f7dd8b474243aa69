#!/usr/bin/env bash
# Checks that every C++ source and header of the tree is formatted as .clang-format says:
# prints the files that deviate and exits 1 when any does. With --fix it formats them in place.
#
#   scripts/check-format.sh [--fix] [source root]
#
# The files are those ending in .cpp or .h that git tracks or would track (outside a git
# checkout: all of them outside the build folders); generated files live in the build folders
# and are never among them. CLANG_FORMAT names the clang-format to use (default: clang-format);
# the layout rules differ between its versions, and the tree is kept as clang-format 14 lays
# it out.
set -euo pipefail

fix=0
if [[ "${1:-}" == "--fix" ]]; then
    fix=1
    shift
fi
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
clang_format=${CLANG_FORMAT:-clang-format}
cd "$root"

if [[ ! -f .clang-format ]]; then
    echo "check-format: $root/.clang-format is missing" >&2
    exit 2
fi
if ! command -v "$clang_format" >/dev/null; then
    echo "check-format: $clang_format not found (scripts/install-deps.sh installs it)" >&2
    exit 2
fi

candidates=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t candidates < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
else
    mapfile -t candidates < <(find . -name 'build*' -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) \
        -printf '%P\n' | sort)
fi
files=()
for file in "${candidates[@]}"; do
    [[ -f "$file" ]] && files+=("$file")
done
if [[ ${#files[@]} -eq 0 ]]; then
    echo "check-format: no C++ files under $root" >&2
    exit 2
fi

style=(--style="file:$root/.clang-format")
if [[ $fix -eq 1 ]]; then
    "$clang_format" "${style[@]}" -i -- "${files[@]}"
    echo "check-format: formatted ${#files[@]} files"
    exit 0
fi

# One run over all files; --dry-run names each deviation as "<file>:<line>:<column>: error: ...".
if output=$("$clang_format" "${style[@]}" --dry-run --Werror -- "${files[@]}" 2>&1); then
    echo "check-format: all ${#files[@]} files are formatted"
    exit 0
fi
places=$(grep -c ': error: .*\[-Wclang-format-violations\]$' <<<"$output" || true)
mapfile -t deviating < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*\[-Wclang-format-violations\]$/\1/p' \
    <<<"$output" | sort -u)
if [[ ${#deviating[@]} -eq 0 ]]; then
    echo "$output" >&2
    echo "check-format: $clang_format failed" >&2
    exit 2
fi
printf '%s\n' "${deviating[@]}"
echo "check-format: ${#deviating[@]} of ${#files[@]} files deviate from .clang-format in $places" \
    "places; scripts/check-format.sh --fix formats them" >&2
exit 1
