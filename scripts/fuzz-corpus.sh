#!/usr/bin/env bash
# Rebuilds the seed corpora of the fuzz targets (Fuzz/<folder>/corpus/<target>/)
# from real inputs: files of this repository, outputs of nivra-tool, ZIP files
# of Python's zipfile and Info-ZIP zip. Usage: scripts/fuzz-corpus.sh [NIVRA_TOOL]
# (default build/Tools/nivra-tool). scripts/fuzz.sh starts every run from them.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tool="$(realpath "${1:-$root/build/Tools/nivra-tool}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

seeds() {  # seeds FOLDER TARGET: an emptied seed folder, printed
  local dir="$root/Fuzz/$1/corpus/$2"
  rm -rf "$dir" && mkdir -p "$dir" && echo "$dir"
}
prefix() {  # prefix HEXBYTES FILE OUT: the option bytes a harness reads first, then the file
  { printf "$(sed 's/\(..\)/\\x\1/g' <<<"$1")"; cat "$2"; } > "$3"
}

# Real texts: a few KiB of this repository's documents and a script.
head -c 3000 "$root/README.md" > readme.txt
head -c 3000 "$root/docs/shell.md" > shell.txt
printf '[launcher]\r\ntitle=\xe7\x8e\xa9\xe5\xae\xb6 one\r\nwidth = 1022\r\n\r\n; note\r\npath="C:\\\\Games\\\\Nivra"\r\n' > mc.ini
{ printf '\xef\xbb\xbf'; cat mc.ini; } > mc-utf8bom.ini
python3 -c "import sys; sys.stdout.buffer.write(b'\xff\xfe' + open('mc.ini','rb').read().decode('utf-8').encode('utf-16-le'))" > mc-utf16.ini

# Compressed blocks: Zip and 7z of text and of a binary, an empty block, plain data.
head -c 20000 "$tool" > binary.bin
: > empty.bin
d=$(seeds Common nivra_decompress_buffer_fuzz)
for f in readme.txt binary.bin empty.bin; do
  "$tool" pack "$f" "$d/${f%.*}.zip" >/dev/null
  "$tool" pack --7z "$f" "$d/${f%.*}.7z" >/dev/null
done
cp shell.txt "$d/plain.txt"
s=$(seeds Common nivra_decompress_stream_fuzz)
i=0
for f in "$d"/*; do prefix "0$((i % 8))" "$f" "$s/$(basename "$f")"; i=$((i + 1)); done

d=$(seeds Common nivra_text_reader_fuzz)
prefix 0000 mc.ini "$d/ini-ansi"
prefix 0101 mc-utf8bom.ini "$d/ini-utf8-bom"
prefix 0200 mc-utf16.ini "$d/ini-utf16"
prefix 0403 readme.txt "$d/readme"

d=$(seeds Common nivra_utf8_fuzz)
prefix 000000 readme.txt "$d/readme-counted"
prefix 400001 mc.ini "$d/ini-terminated"
prefix 080000 mc.ini "$d/ini-small-buffer"

d=$(seeds Net nivra_net_json_fuzzer)
cat > "$d/info-answer.json" <<'JSON'
{"code":0,"data":{"im":"http:\/\/im\/x","user":"\u73a9\/\u5bb6","current":"S9","done":"http://d"},"list":[{"name":"One","url":"http://g/play?sid=1"},{"name":"Two","url":"http://g/play?sid=2"},{"name":"Nested","url":"u","x":[1,{"a":1}]},{"url":"http://g/play?sid=4"}]}
JSON
printf '{"code":1,"msg":"\\u9519\\u8bef \\"quoted\\" tab\\t end","n":-1.5e3,"t":true,"f":false,"z":null,"a":[]}' > "$d/escapes.json"
# Deep enough (50 000 levels) to overflow the stack of a reader that recurses.
python3 -c "print('{\"a\":' * 50000 + '1' + '}' * 50000)" > "$d/deep-objects.json"
python3 -c "print('{\"a\":' + '[' * 5000 + ']' * 5000 + '}')" > "$d/deep-arrays.json"

# A launcher-like executable with resources, as "resources add" writes them.
d=$(seeds Platform nivra_resource_section_fuzz)
head -c 2000 "$tool" > program.exe
"$tool" resources add program.exe launcher.lua readme.txt >/dev/null
"$tool" resources add program.exe mc.ini mc.ini >/dev/null
cp program.exe "$d/with-resources"
head -c 2000 "$tool" > "$d/without-resources"

d=$(seeds Storage nivra_fuzz_hash_archive)
"$tool" archive create game.fod --max 8 >/dev/null
"$tool" archive add game.fod "data\\readme.txt" readme.txt >/dev/null
"$tool" archive add game.fod "data\\mc.ini" mc.ini >/dev/null
"$tool" archive add game.fod "data\\secret.txt" shell.txt --password nivra >/dev/null
cp game.fod "$d/three-resources.fod"
"$tool" archive delete game.fod "data\\mc.ini" >/dev/null
cp game.fod "$d/one-deleted.fod"

d=$(seeds Storage nivra_fuzz_zip_archive)
mkdir -p tree/folder && cp readme.txt tree/folder/ && cp mc.ini tree/ && : > tree/empty.txt
(cd tree && zip -qr "$d/infozip-deflated.zip" . && zip -qr0 "$d/infozip-stored.zip" .)
python3 - "$d" <<'PY'
import sys, zipfile
d = sys.argv[1]
with zipfile.ZipFile(d + "/python-utf8-names.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("\u73a9\u5bb6/readme.txt", open("readme.txt", "rb").read())
    z.writestr("folder/", b"")
with open(d + "/python-streamed.zip", "wb") as raw:
    class Unseekable:
        def write(self, b): return raw.write(b)
        def flush(self): raw.flush()
        def tell(self): raise OSError("unseekable")
    with zipfile.ZipFile(Unseekable(), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("mc.ini", open("mc.ini", "rb").read())
PY

d=$(seeds Storage nivra_fuzz_manifest)
mkdir -p game/data && cp readme.txt game/data/ && cp mc.ini game/
"$tool" manifest build game "$d/manifest.foc" >/dev/null
