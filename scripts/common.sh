# Shared by ./run, ./test and the jobs. Sourced, not run.

TOP=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

BUILD_PACKAGES=(g++ cmake ninja-build libpugixml-dev nlohmann-json3-dev libedit-dev
    libcurl4-openssl-dev ca-certificates)
TEST_PACKAGES=(libgtest-dev libgmock-dev clang-format)

# Installs those of the named Debian packages that are missing. Only that needs privileges.
need_packages() {
    local package missing=() as_root=()
    for package in "$@"; do
        [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed ]] ||
            missing+=("$package")
    done
    ((${#missing[@]} > 0)) || return 0

    echo "Installing ${missing[*]}"
    ((EUID == 0)) || as_root=(sudo)
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# build_preset PRESET [-DSETTING...] [TARGET...]
# Outside a terminal it prints only what went wrong, not a line per file.
build_preset() {
    local preset=$1 word settings=() targets=() quiet=()
    for word in "${@:2}"; do
        if [[ $word == -D* ]]; then settings+=("$word"); else targets+=("$word"); fi
    done
    [[ -t 1 ]] || quiet=(--quiet)

    local folder=build/$preset
    [[ $preset != default ]] || folder=build
    echo "Building in $folder"
    cmake --preset "$preset" "${settings[@]}" --log-level=WARNING >/dev/null
    ninja -C "$folder" "${quiet[@]}" "${targets[@]}"
}

# Gives this shell and its children a temporary folder of their own, removed when the shell ends:
# a test that is killed, by ctest's time limit or by a crash, cannot remove its own files. Call it in
# a subshell, as it takes the shell's traps.
use_own_temporary_folder() {
    TMPDIR=$(mktemp -d "${TMPDIR:-/tmp}/orlo-run-XXXXXX")
    export TMPDIR
    # Others may pass through, not look, so that a test may give an unprivileged child a folder.
    chmod 711 "$TMPDIR"
    # A test may have left a folder that not even its owner may enter.
    trap 'chmod -R u+rwX "$TMPDIR" 2>/dev/null; rm -rf "$TMPDIR"' EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
}

# run_tests FOLDER [option of ctest...]
# Prints the tests that did not pass, and the summary.
run_tests() (
    use_own_temporary_folder
    ctest --test-dir "$@" --parallel "$(nproc)" --output-on-failure --no-tests=error |
        sed -u -E '/^ +Start +[0-9]+: /d; /^ *[0-9]+\/[0-9]+ Test +#.* Passed +[0-9.]+ sec$/d'
)

# run_sanitized_tests PRESET [option of ctest...]
# Reports go to files, so that one from a child process counts even if no test misses the child.
run_sanitized_tests() {
    local reports=$TOP/build/$1/reports status=0
    rm -rf "$reports"
    mkdir "$reports"

    # Beside ASan, only the summary of a UBSan report reaches the file.
    local options="log_path='$reports/report':log_exe_name=1"
    ASAN_OPTIONS=$options:detect_stack_use_after_return=1 \
        UBSAN_OPTIONS=$options:print_stacktrace=1:print_summary=1:report_error_type=1 \
        TSAN_OPTIONS=$options:second_deadlock_stack=1 \
        run_tests "build/$1" "${@:2}" || status=$?

    if [[ -n $(ls "$reports") ]]; then
        tail -v -n +1 "$reports"/*
        echo "The sanitizer has reported errors; they are kept in build/$1/reports."
        return 1
    fi
    return "$status"
}

# Every C++ file of the project, relative to the top.
sources() {
    (cd "$TOP" && find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sort)
}
