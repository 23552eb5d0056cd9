#!/usr/bin/env bash
# check-symbols.sh [--leading-underscore] [--namespace NS]... [--expect-rejected NAME]...
#                  NM CXXFILT HEADER ARCHIVE...
# Reads the external symbols that each archive defines (NM) and fails on a
# name in the global namespace that HEADER does not declare: the library's
# internals belong in its own namespaces (--namespace), and a user's program
# must be free to use every other global name. The standard library's template
# instantiations (std::, __gnu_cxx::) that the compiler emits are the
# toolchain's; the linker's .refptr.* and __imp_* entries are not names of the
# library. stb's functions must not be external at all, in any namespace.
# --leading-underscore: the target prefixes C names with _ (32-bit Windows),
# which goes before demangling, as does the @N of a stdcall function.
# With --expect-rejected the check itself is under test: it passes only when
# the names it rejects are exactly those given.
set -uo pipefail

underscore=0 namespaces=() expected=()
while (($#)); do
    case $1 in
    --leading-underscore) underscore=1 ;;
    --namespace) namespaces+=("$2") && shift ;;
    --expect-rejected) expected+=("$2") && shift ;;
    *) break ;;
    esac
    shift
done
nm=$1 cxxfilt=$2 header=$3
shift 3

# The global names the header declares: functions, types, aliases and
# constants, from its text without comments and preprocessor lines.
declared() {
    sed -e 's://.*$::' -e '/^[[:space:]]*#/d' "$header" | tr '\n' ' ' |
        grep -oE '\b(struct|class|union|enum( class)?) [A-Za-z_][A-Za-z0-9_]*|\busing [A-Za-z_][A-Za-z0-9_]* *=|\bconstexpr [^;=(]*=|\b[A-Za-z_][A-Za-z0-9_]* *\(' |
        sed -E -e 's/ *[=(]$//' -e 's/.* //' |
        grep -vxE 'sizeof|alignof|decltype|noexcept|static_assert|alignas|operator' | sort -u
}

# "member<TAB>symbol" for each external symbol an archive member defines,
# the symbol with the target's decoration taken off, then demangled.
symbols() {
    local archive
    for archive in "$@"; do
        "$nm" -A -g --defined-only --format=posix "$archive" || return 1
    done | awk -v underscore="$underscore" '
        {
            member = $1; sub(/:$/, "", member); sub(/.*\[/, "", member); sub(/\]$/, "", member)
            name = $2
            if (name ~ /^\.refptr\./ || name ~ /^_?__imp_/) next
            if (underscore) sub(/^_/, "", name)
            sub(/@[0-9]+$/, "", name)
            print member "\t" name
        }' | "$cxxfilt" -n # each mangled word demangled, the rest of the line kept
}

# "global-name<TAB>member<TAB>symbol": the name that each symbol puts into
# the global namespace, or that of the namespace or class that holds it.
global_names() {
    awk -F '\t' '
        function scope(s,    i, c, depth, n, tokens, start, entity, op) {
            sub(/^((typeinfo name|typeinfo|vtable|VTT|construction vtable|guard variable|TLS init function|TLS wrapper function) for |(non-virtual |virtual |covariant return )?thunk to )+/, "", s)
            while (sub(/ \[clone [^]]*\]$/, "", s)) {}
            # Functions that return a std::string type carry an ABI tag on their name.
            gsub(/\[abi:[^]]*\]/, "", s)
            while (sub(/ (const|volatile|&|&&)$/, "", s)) {}
            # The parameter list: the last bracketed group, matched from the end.
            if (s ~ /\)$/) {
                depth = 0
                for (i = length(s); i > 0; i--) {
                    c = substr(s, i, 1)
                    if (c == ")") depth++
                    else if (c == "(" && --depth == 0) break
                }
                s = substr(s, 1, i - 1)
            }
            # A template function starts with its return type: the entity is
            # the last word outside brackets, or from an operator name on.
            n = 0; depth = 0; start = 1
            for (i = 1; i <= length(s); i++) {
                c = substr(s, i, 1)
                if (c == "<" || c == "(" || c == "[") depth++
                else if (c == ">" || c == ")" || c == "]") depth--
                else if (c == " " && depth == 0) { tokens[++n] = substr(s, start, i - start); start = i + 1 }
            }
            tokens[++n] = substr(s, start)
            entity = tokens[n]
            for (i = 1; i <= n; i++)
                if (tokens[i] ~ /(^|::)operator/) {
                    entity = tokens[i]
                    for (op = i + 1; op <= n; op++) entity = entity " " tokens[op]
                    break
                }
            # Its first component, outside template arguments.
            depth = 0
            for (i = 1; i <= length(entity); i++) {
                c = substr(entity, i, 1)
                if (c == "<" && entity !~ /^operator/) depth++
                else if (c == ">" && depth > 0) depth--
                else if (depth == 0 && substr(entity, i, 2) == "::") return substr(entity, 1, i - 1)
            }
            if (entity !~ /^operator/) sub(/<.*/, "", entity)
            return entity
        }
        { print scope($2) "\t" $1 "\t" $2 }'
}

check() {
    local status=0 allowed lines
    allowed=$(declared)
    if [[ -z $allowed ]]; then
        echo "no declarations read from $header"
        return 1
    fi
    lines=$(symbols "$@") || { echo "no symbols read from $*"; return 1; }
    if [[ -z $lines ]]; then
        echo "no symbols read from $*"
        return 1
    fi
    local name member symbol
    while IFS=$'\t' read -r name member symbol; do
        local last=${symbol%%(*}
        last=${last##*::}
        if [[ $name == stbi* || $last == stbi* ]]; then
            echo "rejected: stb's $symbol in $member"
            status=1
            continue
        fi
        case $name in
        std | __gnu_cxx | __cxxabiv1) continue ;;
        esac
        local ns
        for ns in "${namespaces[@]}"; do
            [[ $name == "$ns" ]] && continue 2
        done
        if ! grep -qxF -- "$name" <<<"$allowed"; then
            echo "rejected: $name, not declared in $(basename "$header"): $symbol in $member"
            status=1
        fi
    done < <(global_names <<<"$lines")
    return "$status"
}

report=$(check "$@")
status=$?
if ((${#expected[@]} == 0)); then
    [[ -n $report ]] && echo "$report"
    exit "$status"
fi
echo "$report"
rejected=$(sed -n -E -e "s/^rejected: stb's ([^( ]*).*/\1/p" -e 's/^rejected: ([^,]*),.*/\1/p' <<<"$report" | sort -u)
wanted=$(printf '%s\n' "${expected[@]}" | sort -u)
if [[ $rejected != "$wanted" ]]; then
    echo "FAILED: rejected"
    echo "${rejected:-nothing}"
    echo "instead of"
    echo "$wanted"
    exit 1
fi
