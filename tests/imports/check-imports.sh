#!/usr/bin/env bash
# check-imports.sh [--sound] [--expect-rejected TEXT]... OBJDUMP ALLOWED EXE...
# Reads the import table of each executable (OBJDUMP -p) and fails on a DLL
# other than GDI32, KERNEL32, USER32 and msvcrt, or on a function that ALLOWED
# does not list. With --sound the executables play sound: each must import
# WINMM as well, and nothing else more. The functions missing from ALLOWED are printed at the end as
# "DLL Function", ready to be added with their minimum Windows version.
# With --expect-rejected the check itself is under test: it passes only when
# the executables are rejected and the report contains every TEXT given.
set -uo pipefail

expected=() sound=0
while [[ ${1:-} == --expect-rejected || ${1:-} == --sound ]]; do
    if [[ $1 == --sound ]]; then
        sound=1
        shift
        continue
    fi
    expected+=("$2")
    shift 2
done
objdump=$1 allowed=$2
shift 2

# Each "DLL Function" pair that an executable imports, the DLL in capitals
# without ".dll". Imports by ordinal alone have no name and show as <none>.
imports() {
    "$objdump" -p "$1" | awk '
        /^\tDLL Name: / { dll = toupper($3); sub(/\.DLL$/, "", dll); next }
        /^$/ { dll = "" }
        dll != "" && /^\t[0-9a-f]+\t/ { print dll, $3 }'
}

# The allow-list's entries, "DLL Function Version", without comments: a line
# may end in one after a #.
entries() {
    sed -e 's/[[:space:]]*#.*$//' -e '/^[[:space:]]*$/d' "$allowed"
}

# The allow-list itself must stay sorted, free of repeats and within Windows 7.
check_list() {
    local status=0
    awk '{ sub(/[ \t]*#.*/, "") } NF == 0 { next }
         NF != 3 || $3 !~ /^(2000|XP|Vista|7)$/ {
             printf "%s:%d: not \"DLL Function 2000|XP|Vista|7\": %s\n", FILENAME, FNR, $0; bad = 1 }
         END { exit bad }' "$allowed" || status=1
    if ! entries | LC_ALL=C sort -c -u -k1,1 -k2,2 2>&1; then
        echo "$allowed: not sorted by DLL and function (LC_ALL=C), or a function listed twice"
        status=1
    fi
    return "$status"
}

check() {
    local status=0 exe table missing
    check_list || status=1
    local names
    names=$(entries | awk '{ print $1, $2 }')
    missing=""
    for exe in "$@"; do
        if ! table=$(imports "$exe") || [[ -z $table ]]; then
            echo "$(basename "$exe"): no import table read"
            status=1
            continue
        fi
        local dll
        for dll in $(awk '{ print $1 }' <<<"$table" | sort -u); do
            case $dll in
            GDI32 | KERNEL32 | USER32 | MSVCRT) ;;
            WINMM) ((sound)) || { echo "$(basename "$exe"): imports from WINMM.dll, with no sound"; status=1; } ;;
            *)
                echo "$(basename "$exe"): imports from $dll.dll, not GDI32, KERNEL32, USER32 or msvcrt"
                status=1
                ;;
            esac
        done
        if ((sound)) && ! grep -q '^WINMM ' <<<"$table"; then
            echo "$(basename "$exe"): plays sound, but imports nothing from WINMM.dll"
            status=1
        fi
        local new
        new=$(LC_ALL=C comm -23 <(LC_ALL=C sort -u <<<"$table") <(LC_ALL=C sort -u <<<"$names"))
        if [[ -n $new ]]; then
            echo "$(basename "$exe"): $(wc -l <<<"$new") imports not in $(basename "$allowed")"
            missing+="$new"$'\n'
            status=1
        fi
    done
    if [[ -n $missing ]]; then
        echo "not in $allowed:"
        LC_ALL=C sort -u <<<"${missing%$'\n'}"
    fi
    return "$status"
}

report=$(check "$@")
status=$?
if ((${#expected[@]} == 0)); then
    [[ -n $report ]] && echo "$report"
    exit "$status"
fi
echo "$report"
if ((status == 0)); then
    echo "FAILED: the check accepted $*"
    exit 1
fi
for text in "${expected[@]}"; do
    grep -qF -- "$text" <<<"$report" || { echo "FAILED: the report does not name $text"; exit 1; }
done
