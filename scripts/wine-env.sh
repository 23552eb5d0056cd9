# Environment for running the project's programs under Wine. A crash must end
# the process instead of waiting in Wine's debugger.
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-winedbg.exe=d;mscoree=;mshtml=}"
