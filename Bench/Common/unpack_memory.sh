#!/usr/bin/env bash
# Peak memory of "nivra-tool unpack" on a 1 GiB file, against the tool's base
# (the same command on a tiny file). Usage: unpack_memory.sh NIVRA_TOOL [WORKDIR]
# The 1 GiB input repeats 4 MiB of real files of this machine; it is packed
# once with Zip and once with 7z.
set -euo pipefail
tool=$(realpath "$1")
work=${2:-$(mktemp -d)}
mkdir -p "$work"
cd "$work"

if [ ! -f plain.bin ]; then
  # A 4 MiB period (inside the 16 MiB LZMA dictionary) keeps the 7z pack short.
  find /usr/include -type f 2>/dev/null | sort | xargs cat 2>/dev/null | head -c $((4 << 20)) > seed.bin || true
  while cat seed.bin; do :; done 2>/dev/null | head -c $((1 << 30)) > plain.bin || true
  rm -f seed.bin
fi
printf 'tiny' > tiny.bin

peak_kib() {  # peak resident set of one command, in KiB
  /usr/bin/time -v "$@" 2> time.txt >/dev/null
  sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' time.txt
}

"$tool" pack tiny.bin tiny.zip
base=$(peak_kib "$tool" unpack tiny.zip tiny.out)
echo "base (unpack of a tiny file): ${base} KiB"
for method in zip 7z; do
  flag=""; [ "$method" = 7z ] && flag="--7z"
  [ -f "plain.$method" ] || "$tool" pack $flag plain.bin "plain.$method"
  peak=$(peak_kib "$tool" unpack "plain.$method" out.bin)
  cmp -s plain.bin out.bin || { echo "unpack of plain.$method gave different bytes" >&2; exit 1; }
  rm -f out.bin
  echo "$method: packed $(stat -c %s "plain.$method") bytes, unpack peak ${peak} KiB, above base $(( (peak - base) / 1024 )) MiB"
done
