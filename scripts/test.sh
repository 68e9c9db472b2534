#!/usr/bin/env bash
# Installs what is missing, builds everything (tests and benchmarks included) and
# runs all tests. Usage: scripts/test.sh [--sanitize] [extra ctest arguments]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mode=()
if [[ "${1:-}" == "--sanitize" ]]; then mode=(--sanitize); shift; fi
dir="$(bash "$root/scripts/build.sh" "${mode[@]}" | tail -n 1)"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
# Every program over the page engine (the launchers the tests start too) may
# meet the engine's one false type-check report (Tests/Launcher/page-engine-ubsan.supp).
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$root/Tests/Launcher/page-engine-ubsan.supp}"
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 300 "$@"
