#!/bin/bash
# Runs COMMAND on a virtual X display of its own: starts Xvfb on a display
# number that the server picks itself (-displayfd, so that runs side by side
# on one machine never take the same one), waits until it accepts
# connections, runs COMMAND with DISPLAY (and PARVEL_E2E_DISPLAY, the display
# the end-to-end drivers put their windows on) set to it, and stops the
# server when COMMAND ends. Exits with COMMAND's code; when Xvfb does not
# start it says so and exits with 69 before running anything.
#   tools/with-display.sh [--screen WxHxD] COMMAND [ARGS...]
# The screen is 1024x768x24 unless given.
set -uo pipefail
screen=1024x768x24
if [ "${1:-}" = "--screen" ] && [ $# -ge 2 ]; then
    screen=$2
    shift 2
fi
if [ $# -eq 0 ]; then
    echo "usage: tools/with-display.sh [--screen WxHxD] COMMAND [ARGS...]" >&2
    exit 64
fi
if ! command -v Xvfb >/dev/null; then
    echo "with-display: Xvfb is not installed (tools/install-deps.sh installs it)" >&2
    exit 69
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/parvel-display.XXXXXX")
# The server writes its display number to descriptor 3 once it is ready.
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$work/number" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
number=""
for _ in $(seq 200); do  # up to 20 s
    number=$(cat "$work/number" 2>/dev/null)
    [[ "$number" =~ ^[0-9]+$ ]] && break
    number=""
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$number" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "with-display: Xvfb did not start:" >&2
    tail -20 "$work/xvfb.log" | sed 's/^/    /' >&2
    kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
    exit 69
fi
export DISPLAY=":$number" PARVEL_E2E_DISPLAY=":$number"

stop_server() {
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
# COMMAND runs in the background (with this script's input) so that a
# signal to this script reaches it, and the server is stopped after it.
"$@" <&0 &
command_pid=$!
trap 'kill -TERM "$command_pid" 2>/dev/null' INT TERM HUP
code=0
wait "$command_pid" || code=$?
while kill -0 "$command_pid" 2>/dev/null; do
    code=0
    wait "$command_pid" || code=$?
done
stop_server
exit "$code"
