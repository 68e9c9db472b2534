#!/bin/sh
# Verification of a 100 MiB signed program, in alternating rounds:
#   verify  nivra-tool verify FILE      (the whole signature check, streaming the file)
#   dgst    openssl dgst -sha256 FILE   (the file's SHA-256 alone)
# The file is a small ELF program carrying 100 MiB of random bytes as a
# resource, signed with the demo key (Demo/signing), which the verify runs
# trust. The file is read once before the rounds, so both read it from the
# page cache. Each line gives the time of the whole command (start to exit)
# and its processor time (user + system); the summary gives the median and
# the best of the rounds, and verify's rate against dgst's.
# Usage: Bench/Shell/verify_bench.sh [BUILD_DIR]   (ROUNDS=9 by default)
set -eu
build=${1:-build}
tool="$build/Tools/nivra-tool"
keys="$build/Demo/signing"
[ -x "$tool" ] && [ -s "$keys/demo-signing.pem" ] ||
  { echo "build nivra-tool and nivra_demo_signing in $build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
size=$((100 * 1024 * 1024))
head -c $size /dev/urandom > "$work/payload.bin"
cp /bin/true "$work/program"
"$tool" resources add "$work/program" payload.bin "$work/payload.bin" >/dev/null
"$tool" sign "$work/program" --cert "$keys/demo-signing.pem" --key "$keys/demo-signing.key"
rm "$work/payload.bin"
export NIVRA_SIGNATURE_TRUST_FILE="$keys/demo-trust.pem" NIVRA_PUBLISHER_NAME_1="Vurn Demo Games"
"$tool" verify "$work/program" >/dev/null || { "$tool" verify "$work/program" >&2; exit 1; }
cat "$work/program" >/dev/null
bytes=$(stat -c %s "$work/program")

now() { date +%s%N; }
# run NAME COMMAND...: appends "MiB/s cpu-ms" of one run to $work/NAME.
run() {
  name=$1; shift
  start=$(now)
  /usr/bin/time -f "%U %S" -o "$work/cpu" "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
  end=$(now)
  awk -v s="$bytes" -v t="$((end - start))" -v u="$(tail -n 1 "$work/cpu")" \
      'BEGIN { split(u, c, " "); printf "%.1f %.0f\n", s / 1048576 / (t / 1e9), (c[1] + c[2]) * 1000 }' >> "$work/$name"
  tail -n 1 "$work/$name"
}

rounds=${ROUNDS:-9}
i=0
while [ $i -lt $rounds ]; do
  i=$((i + 1))
  v=$(run verify "$tool" verify "$work/program")
  d=$(run dgst openssl dgst -sha256 "$work/program")
  echo "round $i: verify $v; dgst $d (MiB/s, processor ms)"
done
# median and best rate, and the median processor time, of one measure
summary() {
  sort -n "$work/$1" | awk '{ r[NR] = $1 } END { med = (NR % 2) ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2;
          printf "%.1f %.1f ", med, r[NR] }'
  sort -n -k2 "$work/$1" | awk '{ c[NR] = $2 } END { printf "%.0f\n", (NR % 2) ? c[(NR + 1) / 2] : (c[NR / 2] + c[NR / 2 + 1]) / 2 }'
}
set -- $(summary verify) $(summary dgst)
echo "median / best of $rounds: verify $1 / $2 MiB/s (processor $3 ms); dgst $4 / $5 MiB/s (processor $6 ms)"
awk -v vm="$1" -v vb="$2" -v dm="$4" -v db="$5" -v vc="$3" -v dc="$6" \
    'BEGIN { printf "verify / dgst: median %.2f, best %.2f, processor time %.2f (goal 0.9)\n", vm / dm, vb / db, dc / vc }'
