#!/usr/bin/env bash
# The library exports exactly the symbols listed, nothing else. GNU unique symbols
# ("u": a function's static in a template of the standard library) count: the loader
# binds them process-wide, even across RTLD_LOCAL.
set -euo pipefail
library=$1
expected=$2
actual=$(nm -D --defined-only "$library" | awk '$2 ~ /^[TtWwDdBbRrVviu]$/ {print $3}' | sed 's/@.*//' | sort -u)
if ! diff <(sort -u "$expected") <(echo "$actual"); then
  echo "exported symbols differ from $expected (< expected, > actual)"
  exit 1
fi
echo "exports match: $(echo "$actual" | wc -l) symbols"
