#!/usr/bin/env bash
# Configures and builds one build tree. Usage: scripts/build.sh [--sanitize] [TARGET...]
# build/ is the normal tree (RelWithDebInfo), build-asan/ the AddressSanitizer +
# UndefinedBehaviorSanitizer tree.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$root/build"; extra=()
if [[ "${1:-}" == "--sanitize" ]]; then
  shift; dir="$root/build-asan"; extra=(-DNIVRA_SANITIZE=ON -DNIVRA_BENCH=OFF)
fi
bash "$root/scripts/setup.sh" >&2
# ccache names sources relative to the build folder, so checkouts in other
# folders (CI's fresh clones, work trees) share one cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
cmake -S "$root" -B "$dir" -G Ninja "${extra[@]}" >&2
if (($#)); then
  cmake --build "$dir" --target "$@" >&2
else
  cmake --build "$dir" >&2
fi
echo "$dir"
