#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/) and runs one of them.
# Usage: scripts/fuzz.sh TARGET [SECONDS]   e.g. scripts/fuzz.sh nivra_text_reader_fuzz 120
# A run starts from the target's committed seeds (Fuzz/*/corpus/TARGET, made by
# scripts/fuzz-corpus.sh) and keeps what it finds in build-fuzz/corpus/TARGET.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
target="$1"; seconds="${2:-60}"
bash "$root/scripts/setup.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DNIVRA_FUZZ=ON -DNIVRA_TESTS=OFF -DNIVRA_BENCH=OFF >/dev/null
cmake --build "$root/build-fuzz" --target "$target"
bin="$(find "$root/build-fuzz/Fuzz" -name "$target" -type f -executable | head -n 1)"
mkdir -p "$root/build-fuzz/corpus/$target"
seeds=("$root"/Fuzz/*/corpus/"$target")
[[ -d "${seeds[0]}" ]] || seeds=()
"$bin" -max_total_time="$seconds" -print_final_stats=1 "$root/build-fuzz/corpus/$target" "${seeds[@]}"
