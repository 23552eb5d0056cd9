#!/usr/bin/env bash
# The library's layout: each concern keeps its state to itself. A state record
# (a `T<Name>State <Name>State` defined in <Name>.cpp and declared in <Name>.h)
# may be named only by its own source; every other source goes through the
# functions its header declares. GraphState, what every source shares, is the
# one exception. With --expect-rejected TEXT, the check must fail and name TEXT.
set -euo pipefail

expected=()
while [[ ${1:-} == --expect-rejected ]]; do
    expected+=("$2")
    shift 2
done
directory=$1

report=""
for source in "$directory"/*.cpp; do
    concern=$(basename "$source" .cpp)
    # State records defined in this source.
    for state in $(grep -ohE '^(constinit )?T[A-Za-z]+State [A-Za-z]+State;' "$source" |
        sed -E 's/^(constinit )?T[A-Za-z]+State ([A-Za-z]+State);/\2/'); do
        [[ $state == GraphState ]] && continue
        for other in "$directory"/*.cpp "$directory"/*.h; do
            [[ $other == "$source" || $other == "$directory/$concern.h" ]] && continue
            if grep -qwE "$state" "$other"; then
                report+="$(basename "$other") uses $state, the state of $concern.cpp"$'\n'
            fi
        done
    done
done

if ((${#expected[@]})); then
    for text in "${expected[@]}"; do
        if [[ $report != *"$text"* ]]; then
            echo "the planted fault was not named: expected '$text' in:"
            echo "$report"
            exit 1
        fi
    done
    echo "planted faults named"
    exit 0
fi
if [[ -n $report ]]; then
    printf '%s' "$report"
    exit 1
fi
echo "each concern's state is used by its own source only"
