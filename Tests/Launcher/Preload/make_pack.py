#!/usr/bin/env python3
"""Builds the preload pack fixtures with the operator tool, one `nivra-tool
archive add` process per resource, as an operator's pipeline would:

  pack.fod       COUNT resources of varied sizes (one empty), every 128th
                 stored packed with `nivra-tool pack`
  installed.fod  8 older versions of pack resources and 8 resources of its own
  small.fod      the first 12 resources of the pack, for the write-fault tests

contents.txt lists every resource: ARCHIVE<TAB>NAME<TAB>SOURCE FILE, the
source being the resource's content (before packing). The files are made in
a temporary folder and renamed into OUT at the end, so a half-made set is
never taken for a finished one.

usage: make_pack.py TOOL OUT COUNT
"""
import concurrent.futures
import os
import random
import shutil
import subprocess
import sys


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)


def main():
    tool, out, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    work = out + ".making"
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "src"))
    rng = random.Random(20261213)
    lines = []

    def source(label, data):
        path = os.path.join(work, "src", label)
        with open(path, "wb") as f:
            f.write(data)
        return path

    # Pack resources: names in 16 folders, sizes from empty to 48 KiB, some
    # compressible text, some random bytes.
    pack = []
    for i in range(count):
        name = "data/%02d/res%05d.bin" % (i % 16, i)
        size = 0 if i == 0 else rng.randrange(1, 49152)
        if i % 3 == 0:
            data = (("line %d of %s\n" % (i, name)) * (size // 20 + 1)).encode()[:size]
        else:
            data = rng.randbytes(size)
        src = source("p%05d" % i, data)
        stored = src
        if i % 128 == 5:
            stored = src + ".z"
            run(tool, "pack", src, stored)
        pack.append((name, src, stored))
        lines.append("pack\t%s\t%s" % (name, src))

    # Two archives filled side by side on the two cores, then the second
    # merged into the first (packed resources are added last: a merge would
    # store them decompressed).
    parts = [os.path.join(work, "pack.fod"), os.path.join(work, "part.fod")]
    for part in parts:
        run(tool, "archive", "create", part, "--max", str(max(1024, count + 64)))

    def fill(index):
        for i, (name, src, stored) in enumerate(pack):
            if i % 2 == index and stored == src:
                run(tool, "archive", "add", parts[index], name, stored)

    with concurrent.futures.ThreadPoolExecutor(2) as workers:
        list(workers.map(fill, range(2)))
    run(tool, "archive", "merge", parts[1], parts[0])
    os.remove(parts[1])
    for name, src, stored in pack:
        if stored != src:
            run(tool, "archive", "add", parts[0], name, stored)

    # The installed archive: older versions of eight pack resources (the
    # packed one among them) and eight resources the pack does not have.
    installed = os.path.join(work, "installed.fod")
    run(tool, "archive", "create", installed, "--max", str(max(1024, count + 64)))
    for i in range(1, 9):
        name = pack[i][0]
        src = source("old%02d" % i, ("older %s\n" % name).encode() * (i * 37))
        run(tool, "archive", "add", installed, name, src)
        lines.append("installed\t%s\t%s" % (name, src))
    for i in range(8):
        name = "keep/k%02d.txt" % i
        src = source("keep%02d" % i, rng.randbytes(rng.randrange(1, 9000)))
        run(tool, "archive", "add", installed, name, src)
        lines.append("installed\t%s\t%s" % (name, src))

    small = os.path.join(work, "small.fod")
    run(tool, "archive", "create", small, "--max", "64")
    for name, src, stored in pack[:12]:
        run(tool, "archive", "add", small, name, stored)
        lines.append("small\t%s\t%s" % (name, src))

    # Source paths are kept relative to OUT.
    with open(os.path.join(work, "contents.txt"), "w") as f:
        for line in lines:
            f.write(line.replace(work + os.sep, "") + "\n")
    shutil.rmtree(out, ignore_errors=True)
    os.rename(work, out)


if __name__ == "__main__":
    main()
