# Shared by the scripts: installs what the package list names and is missing, configures and
# builds one tree. Source it; do not run it.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
JOBS="$(nproc 2>/dev/null || echo 2)"

# install_packages [LIST]: the packages of LIST (default scripts/packages.txt) that are missing.
install_packages() {
    local list="${1:-$ROOT/scripts/packages.txt}"
    local wanted missing=()
    wanted=$(grep -v '^\s*#' "$list" | grep -v '^\s*$')
    for p in $wanted; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# build_tree DIR [cmake options...]
build_tree() {
    local dir="$1"; shift
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$JOBS"
}

# build_targets DIR TARGET...: configures DIR and builds only the named targets and what they
# need, so a command that runs two programs does not wait for every test to build.
build_targets() {
    local dir="$1"; shift
    cmake -S "$ROOT" -B "$dir" -G Ninja >/dev/null
    cmake --build "$dir" -j "$JOBS" --target "$@"
}
