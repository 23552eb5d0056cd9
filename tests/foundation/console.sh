#!/usr/bin/env bash
# Runs the scenario on a pseudo-terminal, which gives it a console of its own,
# and passes on its exit code and its report.
#
# The terminal's input is a pipe that stays open and silent: at the end of its
# input, script would type an end-of-file character into the console, which
# the console would turn into key records of its own.
set -euo pipefail
scenario="$1"
report="$(mktemp /tmp/graph-console.XXXXXX)"
exec 3< <(exec sleep 90 2>/dev/null)
silent=$!
trap 'kill "$silent" 2>/dev/null || true; rm -f "$report"' EXIT
status=0
timeout 60 script -qec "wine '$scenario' console 2>'$report'" /dev/null <&3 >/dev/null ||
    status=$?
cat "$report" >&2
exit "$status"
