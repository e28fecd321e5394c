#!/usr/bin/env bash
# Checks that the product's C and C++ files (the folders the executable is
# built from, and the tools that write its files) are as the project's
# .clang-format writes them. Prints each file that differs; exit code 1 if
# any. With --fix, rewrites them instead.
#   bash scripts/check-format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format is missing"; exit 1; }
folders=(app platform base vm data render services parts engine3d devtools startup tools)
mapfile -t files < <(find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) | sort)
if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
# One run over all files: clang-format names each line that would change.
mapfile -t differ < <(clang-format --dry-run "${files[@]}" 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if ((${#differ[@]})); then
  printf 'not formatted: %s\n' "${differ[@]}"
  echo "${#differ[@]} of ${#files[@]} files differ from .clang-format; run: bash scripts/check-format.sh --fix"
  exit 1
fi
echo "${#files[@]} files formatted"
