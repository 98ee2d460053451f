#!/bin/bash
# Makes a Wine prefix ready for Parvel's programs and tests, the one way
# every script here does it:
#
#   tools/wine-prefix.sh PREFIX [--managed Y|N]
#
# The first call on a new PREFIX runs wineboot (about 20 s); every call then
# sets whether Wine's X11 windows are managed (N by default). There is no
# window manager on the virtual displays used here, and a managed window
# waits up to 2 s for one whenever it is hidden (the runtime's main window
# at start, the tray window at the end); unmanaged windows do not wait. The
# setting is read when Wine's desktop process starts, so when it changes,
# the prefix's server is ended once. A setting already in place costs
# nothing, so the script is cheap to call before every test. Calls on one
# prefix from several processes at once take turns.
set -uo pipefail
if [ $# -lt 1 ]; then
    echo "usage: tools/wine-prefix.sh PREFIX [--managed Y|N]" >&2
    exit 2
fi
prefix=$1
managed=N
if [ "${2:-}" = "--managed" ]; then
    managed=${3:-}
    if [ "$managed" != Y ] && [ "$managed" != N ]; then
        echo "wine-prefix: --managed takes Y or N, not \"$managed\"" >&2
        exit 2
    fi
fi
mkdir -p "$prefix" || exit 1
export WINEPREFIX
WINEPREFIX=$(cd "$prefix" && pwd)
export WINEDEBUG=-all

# The value as stored in the prefix's user.reg, under the X11 driver's key.
stored_managed() {
    awk '/^\[Software\\\\Wine\\\\X11 Driver\]/ { inside = 1; next }
         /^\[/ { inside = 0 }
         inside && /^"Managed"=/ { sub(/^"Managed"="/, ""); sub(/".*$/, ""); print }' \
        "$WINEPREFIX/user.reg" 2>/dev/null
}

(
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "making the Wine prefix $WINEPREFIX (once, about 20 s)" >&2
        timeout 300 wineboot -i >/dev/null 2>&1
        timeout 120 wineserver -w
    fi
    if [ "$(stored_managed)" != "$managed" ]; then
        timeout 120 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ \
            /d "$managed" /f >/dev/null 2>&1 || exit 1
        wineserver -k >/dev/null 2>&1
        timeout 120 wineserver -w
    fi
    [ "$(stored_managed)" = "$managed" ] || {
        echo "wine-prefix: could not set Managed=$managed in $WINEPREFIX" >&2
        exit 1
    }
) 9>"$WINEPREFIX.lock"
