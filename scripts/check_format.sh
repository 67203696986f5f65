#!/usr/bin/env bash
# Checks that C++ sources are in the house style of .clang-format. With
# arguments, checks those files; otherwise the files changed since the commit
# named by TARNWELL_FORMAT_BASE, or, when that is unset, every tracked source.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -gt 0 ]; then
    files=("$@")
elif [ -n "${TARNWELL_FORMAT_BASE:-}" ]; then
    mapfile -t files < <(git diff --name-only --diff-filter=d "$TARNWELL_FORMAT_BASE" -- '*.cpp' '*.h')
elif git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
else
    mapfile -t files < <(find . -path './build*' -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print)
fi
[ ${#files[@]} -eq 0 ] && exit 0

unformatted=()
for file in "${files[@]}"; do
    clang-format --dry-run -Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done
if [ ${#unformatted[@]} -ne 0 ]; then
    echo "These files are not in the house style of .clang-format:" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    echo "Format them with: clang-format -i ${unformatted[*]}" >&2
    exit 1
fi
echo "formatting: ${#files[@]} files in the house style"
