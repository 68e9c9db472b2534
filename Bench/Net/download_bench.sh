#!/bin/sh
# Download of a 256 MiB file from a local server: the download service's
# throughput against the curl tool fetching the same file in the same run, and
# the peak memory of both. Usage: Bench/Net/download_bench.sh [BUILD_DIR]
set -eu
build=${1:-build}
helper="$build/Bench/Net/nivra_net_download_bench"
[ -x "$helper" ] || { echo "build the target nivra_net_download_bench in $build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT INT TERM
head -c $((256 * 1024 * 1024)) /dev/urandom > "$work/file.bin"
"$helper" serve "$work/file.bin" "$work/port" & server=$!
while [ ! -s "$work/port" ]; do sleep 0.1; done
url="http://127.0.0.1:$(cat "$work/port")/file"

rounds=${ROUNDS:-5}
best_service=0 best_curl=0 best_mem=0
i=0
while [ $i -lt $rounds ]; do
  i=$((i + 1))
  set -- $("$helper" fetch "$url")
  service_rate=$3 service_rss=$4
  curl_out=$(/usr/bin/time -f "%M" curl -s -o /dev/null -w "%{speed_download}" "$url" 2>"$work/curl_rss")
  curl_rate=$(awk -v b="$curl_out" 'BEGIN { printf "%.1f", b / 1048576 }')
  curl_rss=$(awk '{ printf "%.1f", $1 / 1024 }' "$work/curl_rss")
  # curl into a memory-backed file: like the service, it puts the 256 MiB into memory.
  shm=$(mktemp -p /dev/shm nivra-bench.XXXXXX)
  curl_mem=$(curl -s -o "$shm" -w "%{speed_download}" "$url")
  rm -f "$shm"
  curl_mem_rate=$(awk -v b="$curl_mem" 'BEGIN { printf "%.1f", b / 1048576 }')
  ratio=$(awk -v s="$service_rate" -v c="$curl_rate" 'BEGIN { printf "%.2f", s / c }')
  ratio_mem=$(awk -v s="$service_rate" -v c="$curl_mem_rate" 'BEGIN { printf "%.2f", s / c }')
  best_service=$(awk -v a="$best_service" -v b="$service_rate" 'BEGIN { print (b > a) ? b : a }')
  best_curl=$(awk -v a="$best_curl" -v b="$curl_rate" 'BEGIN { print (b > a) ? b : a }')
  best_mem=$(awk -v a="$best_mem" -v b="$curl_mem_rate" 'BEGIN { print (b > a) ? b : a }')
  echo "round $i: service $service_rate MiB/s (peak RSS $service_rss MiB);" \
       "curl to /dev/null $curl_rate MiB/s (peak RSS $curl_rss MiB), ratio $ratio;" \
       "curl to /dev/shm $curl_mem_rate MiB/s, ratio $ratio_mem"
done
# On a shared machine the best round of each is the steadiest figure of what it can do.
echo "best of $rounds: service $best_service MiB/s; curl to /dev/null $best_curl MiB/s" \
     "(ratio $(awk -v s="$best_service" -v c="$best_curl" 'BEGIN { printf "%.2f", s / c }'));" \
     "curl to /dev/shm $best_mem MiB/s (ratio $(awk -v s="$best_service" -v c="$best_mem" 'BEGIN { printf "%.2f", s / c }'))"
