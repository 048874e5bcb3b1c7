# Sourced by the test command: a Wine prefix and HOME under the build folder,
# and an Xvfb display when none is set; everything stopped on exit.
#
# wine_session_start BUILD_DIR
#   Exports HOME (BUILD_DIR/scratch-home), WINEPREFIX (BUILD_DIR/wineprefix),
#   WINEARCH=win64 and WINEDEBUG=-all. Starts Xvfb on a free display when DISPLAY is unset and
#   exports DISPLAY; a trap on exit waits for the Wine server and stops that
#   Xvfb. Creates the prefix with `wineboot -i` when it is missing (or of the
#   other kind: a 32-bit prefix left by an earlier set-up) and sets
#   HKCU\Software\Wine\X11 Driver "Managed"="N" in it. Returns non-zero when
#   the display or the prefix cannot be made.
#
# Wine's background services (wineserver, services.exe, ...) inherit the
# standard output of whatever started them and keep it open for seconds after
# the program ends, so Wine output goes into files here, never into a pipe: a
# pipe reader would wait for them.
#
# The prefix is always a 64-bit one, whichever Wine packages the machine has:
# most users' Windows is 64-bit, where this 32-bit program sees the 32-bit
# registry view beside the 64-bit one.

wine_session_start() {
    local build
    build=$(cd "$1" && pwd) || return 1
    export HOME="$build/scratch-home"
    export WINEPREFIX="$build/wineprefix"
    export WINEARCH=win64
    export WINEDEBUG=-all
    mkdir -p "$HOME" "$build/wine-logs"
    local logs="$build/wine-logs"

    if [ -f "$WINEPREFIX/system.reg" ] && ! grep -q '^#arch=win64' "$WINEPREFIX/system.reg"; then
        timeout 30 wineserver -k >/dev/null 2>&1 || true
        rm -rf "$WINEPREFIX"
    fi

    if [ -z "${DISPLAY:-}" ]; then
        _wine_session_start_xvfb "$logs" || return 1
    fi

    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        timeout 180 wineboot -i >"$logs/wineboot.log" 2>&1 || {
            echo "wine-session: wineboot -i failed, see $logs/wineboot.log" >&2
            return 1
        }
    fi

    # Without a window manager Wine waits about 2 s for every managed window to
    # be unmapped when it closes; unmanaged windows close at once.
    timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
        >"$logs/reg-add.log" 2>&1 || {
        echo "wine-session: setting X11 Driver Managed failed, see $logs/reg-add.log" >&2
        return 1
    }
    # The server writes the registry to the prefix's files when it ends; wait
    # for that so every later process starts from the same saved state.
    timeout 60 wineserver -w >/dev/null 2>&1 || true
}

# Starts Xvfb on a display it picks itself (-displayfd) and exports DISPLAY.
_wine_session_start_xvfb() {
    local logs=$1 number="" tries
    local display_file="$logs/xvfb-display"
    rm -f "$display_file"
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 \
        3>"$display_file" >"$logs/xvfb.log" 2>&1 &
    _wine_session_xvfb_pid=$!
    for tries in $(seq 100); do
        number=$(tr -dc '0-9' <"$display_file" 2>/dev/null)
        [ -n "$number" ] && break
        kill -0 "$_wine_session_xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$number" ]; then
        echo "wine-session: Xvfb did not start, see $logs/xvfb.log" >&2
        kill "$_wine_session_xvfb_pid" 2>/dev/null
        return 1
    fi
    export DISPLAY=":$number"
    trap _wine_session_stop EXIT
}

# On exit: let the Wine server end (it saves the registry), then stop our Xvfb.
_wine_session_stop() {
    timeout 30 wineserver -w >/dev/null 2>&1 || timeout 10 wineserver -k >/dev/null 2>&1
    if [ -n "${_wine_session_xvfb_pid:-}" ]; then
        kill "$_wine_session_xvfb_pid" 2>/dev/null
        wait "$_wine_session_xvfb_pid" 2>/dev/null
        _wine_session_xvfb_pid=""
    fi
}
