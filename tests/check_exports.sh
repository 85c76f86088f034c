#!/usr/bin/env bash
# The plug-in exports exactly the functions listed, nothing else.
set -euo pipefail
library=$1
expected=$2
actual=$(nm -D --defined-only "$library" | awk '$2 ~ /^[TtWwDdBbRrVvi]$/ {print $3}' | sed 's/@.*//' | sort -u)
if ! diff <(sort -u "$expected") <(echo "$actual"); then
  echo "exported symbols differ from $expected (< expected, > actual)"
  exit 1
fi
echo "exports match: $(echo "$actual" | wc -l) symbols"
