#!/bin/sh
# Inside the runtime root, as the first process of its own process namespace: runs the
# driver, then fails if any process outlived it (none may: the plug-in waits for what it
# starts).
# Usage: in_root.sh DRIVER ARGUMENT...
"$@"
status=$?
for entry in /proc/[0-9]*; do
  pid=${entry#/proc/}
  [ "$pid" = $$ ] && continue
  [ -r "$entry/cmdline" ] || continue
  echo "left running: $pid $(tr '\0' ' ' <"$entry/cmdline")"
  status=1
done
exit $status
