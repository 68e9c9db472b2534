#!/bin/sh
# Download of a 256 MiB file from a local server (a separate process on
# 127.0.0.1), in alternating rounds:
#   fetch   nivra-tool fetch URL FILE   (the download service, streaming to a file)
#   curl    curl -s -o FILE URL         (the curl command line, the same file system)
#   memory  the service into memory (downloadToBuffer), as the launcher's slots do
# Each line gives the time of the whole command (start to exit) and its peak
# resident memory; the summary gives the median and the best of the rounds, and
# fetch's rate against curl's for both.
# Usage: Bench/Net/download_bench.sh [BUILD_DIR]   (ROUNDS=7 by default)
set -eu
build=${1:-build}
helper="$build/Bench/Net/nivra_net_download_bench"
tool="$build/Tools/nivra-tool"
for program in "$helper" "$tool"; do
  [ -x "$program" ] || { echo "build nivra_net_download_bench and nivra-tool in $build first" >&2; exit 1; }
done
work=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT INT TERM
size=$((256 * 1024 * 1024))
head -c $size /dev/urandom > "$work/file.bin"
"$helper" serve "$work/file.bin" "$work/port" & server=$!
while [ ! -s "$work/port" ]; do sleep 0.1; done
url="http://127.0.0.1:$(cat "$work/port")/file"

now() { date +%s%N; }
# run NAME COMMAND...: appends "MiB/s peak-RSS-MiB" of one run to $work/NAME.
run() {
  name=$1; shift
  start=$(now)
  /usr/bin/time -f "%M" -o "$work/rss" "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
  end=$(now)
  rm -f "$work/out"
  awk -v s="$size" -v t="$((end - start))" -v r="$(tail -n 1 "$work/rss")" \
      'BEGIN { printf "%.1f %.1f\n", s / 1048576 / (t / 1e9), r / 1024 }' >> "$work/$name"
  tail -n 1 "$work/$name"
}

rounds=${ROUNDS:-7}
i=0
while [ $i -lt $rounds ]; do
  i=$((i + 1))
  f=$(run fetch "$tool" fetch "$url" "$work/out")
  c=$(run curl curl -s -o "$work/out" "$url")
  m=$(run memory "$helper" fetch "$url")
  echo "round $i: fetch $f; curl $c; memory $m (MiB/s, peak RSS MiB)"
done
# median and best rate, and the largest peak memory, of one measure
summary() {
  sort -n "$work/$1" | awk '{ r[NR] = $1; if ($2 > m) m = $2 }
    END { med = (NR % 2) ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2;
          printf "%.1f %.1f %.1f\n", med, r[NR], m }'
}
set -- $(summary fetch) $(summary curl) $(summary memory)
echo "median / best of $rounds: fetch $1 / $2 MiB/s (peak RSS $3 MiB);" \
     "curl $4 / $5 MiB/s (peak RSS $6 MiB); memory $7 / $8 MiB/s (peak RSS $9 MiB)"
awk -v fm="$1" -v fb="$2" -v cm="$4" -v cb="$5" \
    'BEGIN { printf "fetch / curl: median %.2f, best %.2f (goal 0.9)\n", fm / cm, fb / cb }'
