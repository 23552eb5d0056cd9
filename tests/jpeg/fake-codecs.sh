#!/usr/bin/env bash
# fake-codecs.sh SCENARIO FAKE_DLL PNG JPEG [EMULATOR...]: a windowscodecs.dll
# of the test's own beside the program, whose DllMain leaves a marker file,
# with Wine told to prefer a native DLL to its built-in one. A plain
# LoadLibraryW(L"windowscodecs.dll") runs it; loading a JPEG, and the way to
# the system folder without LOAD_LIBRARY_SEARCH_SYSTEM32, never do.
set -uo pipefail
scenario=$1 fake=$2 png=$3 jpeg=$4
shift 4
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$scenario" "$work/program.exe" && cp "$fake" "$work/windowscodecs.dll" &&
    cp "$png" "$work/picture.png" && cp "$jpeg" "$work/picture.jpg" || exit 1
marker="$work/windowscodecs.dll.ran"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}windowscodecs=n,b"
run() { (cd "$work" && "$@" ./program.exe "${args[@]}" </dev/null); }

args=(plain-load)
run "$@" || { echo "FAILED: the plain load failed"; exit 1; }
[[ -e $marker ]] || { echo "FAILED: a plain LoadLibraryW did not run the fake DLL"; exit 1; }
rm -f "$marker"

status=0
for args in "modules picture.png picture.jpg" by-path; do
    read -ra args <<<"$args"
    run "$@" || { echo "FAILED: ${args[0]} failed"; status=1; }
    if [[ -e $marker ]]; then
        echo "FAILED: ${args[0]} ran the DLL beside the program"
        rm -f "$marker"
        status=1
    fi
done
((status)) || echo "the DLL beside the program never ran"
exit "$status"
