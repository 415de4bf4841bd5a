#!/usr/bin/env bash
# Fails when a tracked .cpp or .h file differs from what .clang-format gives, and names those files.
# To put them right: git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check_format: clang-format is missing (apt-get install clang-format)" >&2; exit 1; }
drift=$(git ls-files -z '*.cpp' '*.h' |
  xargs -0 -P "$(nproc)" -I{} sh -c 'clang-format --dry-run --Werror "$1" >/dev/null 2>&1 || echo "$1"' _ {} | sort)
if [ -n "$drift" ]; then
  echo "check_format: these files differ from .clang-format:" >&2
  echo "$drift" | sed 's/^/  /' >&2
  exit 1
fi
echo "check_format: every tracked .cpp and .h file is formatted"
