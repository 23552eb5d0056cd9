#!/usr/bin/env bash
# readme-install.sh SOURCE_DIR BINARY_DIR WORK_DIR ARCH
# Runs the README's install commands as they are written, on a copy of the
# source tree, where GoogleTest cannot be found: in a mount namespace of its
# own, empty directories lie over GoogleTest's sources and CMake packages,
# and the MinGW sysroot that one block installs into is an overlay whose
# changes vanish with the namespace. For ARCH x86_64, "i686" in the commands
# becomes "x86_64", as the README says to do. Builds hello from the README's
# own main.cpp and CMakeLists.txt with the commands that follow, but does not
# run it (it waits for a key).
set -euo pipefail

source_dir=$(realpath "$1") binary_dir=$(realpath "$2") work=$3 arch=$4

if [[ -z ${README_INSTALL_NAMESPACE:-} ]]; then
    if [[ $(id -u) -ne 0 ]] || ! unshare --mount true 2>/dev/null; then
        echo "SKIPPED: hiding GoogleTest needs root and a mount namespace (unshare --mount)"
        exit 77
    fi
    rm -rf "$work"
    mkdir -p "$work"
    README_INSTALL_NAMESPACE=1 exec unshare --mount --propagation private bash "$0" "$@"
fi
work=$(realpath "$work")

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# The fenced block of that language in the README that contains the text;
# there must be exactly one.
block() {
    awk -v lang="$1" -v text="$2" '
        /^```/ {
            if (inside) {
                if (index(body, text)) { printf "%s", body; found++ }
                inside = 0
                body = ""
            } else if ($0 == "```" lang) {
                inside = 1
            }
            next
        }
        inside { body = body $0 "\n" }
        END { exit found == 1 ? 0 : 1 }' "$source_dir/README.md" ||
        fail "README.md has not exactly one $1 block with '$2'"
}

for_arch() {
    if [[ $arch == i686 ]]; then cat; else sed "s/i686/$arch/g"; fi
}

# Runs shell commands in a directory; their output is shown only on failure.
step() {
    local what=$1 dir=$2 commands=$3 log=$work/step.log
    echo "$what:"
    sed 's/^/    /' <<<"$commands"
    if ! (cd "$dir" && sh -e -c "$commands") >"$log" 2>&1; then
        cat "$log"
        fail "$what"
    fi
}

expect_files() {
    local where=$1 file
    shift
    for file in "$@"; do
        [[ -f $where/$file ]] || fail "nothing installed at $where/$file"
    done
}

first_program=$(block sh "# once, in the Graph tree" | for_arch)
in_tree=$(sed '/^# in the directory with main.cpp/,$d' <<<"$first_program")
in_project=$(sed -n '/^# in the directory with main.cpp/,$p' <<<"$first_program" | grep -v '^wine ')
own_project=$(block sh "--prefix /usr/i686-w64-mingw32" | for_arch)
[[ -n $in_tree && -n $in_project ]] || fail "the first program's commands have no part in the project directory"

# GoogleTest out of reach: its sources and every CMake package of it.
mkdir -p "$work/empty"
hidden=0
while read -r dir; do
    mount --bind "$work/empty" "$dir"
    hidden=$((hidden + 1))
done < <({
    [[ -d /usr/src/googletest ]] && echo /usr/src/googletest
    find /usr -path /usr/src -prune -o -name 'GTestConfig.cmake' -printf '%h\n' 2>/dev/null
} | sort -u)
echo "GoogleTest hidden in $hidden places"

# The sysroot as an overlay; the upper layer on a tmpfs of this namespace.
sysroot=/usr/$arch-w64-mingw32
mkdir -p "$work/sysroot"
mount -t tmpfs tmpfs "$work/sysroot"
mkdir "$work/sysroot/upper" "$work/sysroot/work"
mount -t overlay overlay \
    -o "lowerdir=$sysroot,upperdir=$work/sysroot/upper,workdir=$work/sysroot/work" "$sysroot"

# The tree as a user has it, without builds or the repository.
tree=$work/tree
mkdir -p "$tree"
excludes=(--exclude=./.git --exclude=./build)
relative=$(realpath --relative-to="$source_dir" "$binary_dir")
[[ $relative == ..* ]] || excludes+=("--exclude=./${relative%%/*}")
tar -C "$source_dir" "${excludes[@]}" -cf - . | tar -C "$tree" -xf -

# Hidden indeed: the full preset, which builds the tests, cannot be configured.
if (cd "$tree" && cmake --preset "$arch" -B "$work/full") >"$work/full.log" 2>&1; then
    fail "the $arch preset configured with GoogleTest hidden"
fi
grep -q GTest "$work/full.log" || { cat "$work/full.log"; fail "the $arch preset failed, but not for GoogleTest"; }

export HOME=$work/home
mkdir -p "$HOME" "$work/hello"
block cpp "// hello:" >"$work/hello/main.cpp"
block cmake "project(Hello" >"$work/hello/CMakeLists.txt"

step "installing into \$HOME" "$tree" "$in_tree"
expect_files "$HOME/graph-$arch" include/Graph.h lib/libGraph.a lib/cmake/Graph/GraphConfig.cmake
step "building hello against it" "$work/hello" "$in_project"
[[ -f $work/hello/build/hello.exe ]] || fail "no hello.exe built"

step "installing into the sysroot" "$tree" "$own_project"
expect_files "$work/sysroot/upper" include/Graph.h lib/libGraph.a lib/libGraphWinpthread.a \
    lib/cmake/Graph/GraphConfig.cmake lib/pkgconfig/graph.pc
echo "the README's install commands work without GoogleTest"
