# Environment for running the project's programs under Wine. The prefix is the
# project's own unless WINEPREFIX names one: never the user's ~/.wine, whose
# programs a script must not disturb. A crash must end the process instead of
# waiting in Wine's debugger.
export WINEPREFIX="${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/graph/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-winedbg.exe=d;mscoree=;mshtml=}"
