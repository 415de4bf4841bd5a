#!/usr/bin/env bash
# Fails when an include runs against the house's direction: the engine layer includes no gameplay, the
# authored values include nothing of the gameplay above them, and the scenes are included by app/ alone
# (and by the tests, tools and benchmarks that build whole scenes).
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
# forbid FOLDER PATTERN WHY: every tracked source under FOLDER that includes a header matching PATTERN.
forbid() {
  local hits
  hits=$(git ls-files -z "$1/*.cpp" "$1/*.h" | xargs -0 -r grep -nE "^#include \"($2)/" || true)
  if [ -n "$hits" ]; then
    echo "$3:"
    echo "$hits"
    status=1
  fi
}

gameplay='core|opponents|race|progression'
forbid platform "$gameplay|values|scenes|app" "platform/ includes no gameplay"
forbid values "$gameplay|scenes|app" "values/ includes nothing of the gameplay"
for d in core opponents race progression; do
  forbid "$d" "scenes|app" "$d/ includes neither the scenes nor app/"
done
forbid scenes "app" "scenes/ includes nothing of app/"
[ $status -eq 0 ] && echo "layout: every include points down"
exit $status
