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

# Every C++ file of the project, relative to the top.
sources() {
    (cd "$TOP" && find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sort)
}
