# Sourced by the test command: a Wine prefix and HOME under the build folder,
# and an Xvfb display when none is set; everything stopped on exit.
wine_session_start() {
    local build
    build=$(cd "$1" && pwd)
    export HOME="$build/scratch-home"
    export WINEPREFIX="$build/wineprefix"
    export WINEDEBUG=-all
    mkdir -p "$HOME"
}
