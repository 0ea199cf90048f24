#!/usr/bin/env python3
# Generates the OOXML runtime's known-name table (ooxml/runtime/OxKnownNames.inc)
# from data/ooxml/known_names.txt: every name with its 32-bit name hash, sorted.
#
#   tools/gen_known_names.py            rewrite the committed table
#   tools/gen_known_names.py --check    regenerate in memory and fail on any difference
#
# The hash below must stay the same function as HashName in ooxml/runtime/OxNameHash.cpp;
# the runtime tests check the committed table against the C++ hash entry by entry.
import hashlib
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join("data", "ooxml", "known_names.txt")
OUTPUT = os.path.join("ooxml", "runtime", "OxKnownNames.inc")
EMPTY_HASH = 0xFFFFF000


def hash_name(name):
    crc, s1, s2 = 0, 0xFFFF, 0xFFFF
    data = name.encode("utf-16-le")
    for i in range(0, len(data), 2):
        u = data[i] | (data[i + 1] << 8)
        if u in (0x0000, 0x000A):
            break
        x = (((crc >> 8) | (crc << 8)) ^ u) & 0xFFFF
        x ^= (x & 0xFF) >> 4
        x ^= (x << 12) & 0xFFFF
        crc = (x ^ ((x & 0xFF) << 5)) & 0xFFFF
        s1 = (s1 + ((crc ^ u) % 0xFFFF)) & 0xFFFFFFFF
        s2 = (s2 + (s1 % 0xFFFF)) & 0xFFFFFFFF
    return ((s2 & 0xFF) << 24) | ((s1 & 0xFFF) << 12) | (crc & 0xFFF)


def read_names(raw):
    names = []
    for number, line in enumerate(raw.decode("utf-8").splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        if any(c in line for c in ' \t"\\') or any(ord(c) > 0xFFFF for c in line):
            sys.exit(f"{DATA}:{number}: name {line!r} has a character the table cannot hold")
        names.append(line)
    return names


def build(raw):
    by_hash = {}
    for name in read_names(raw):
        h = hash_name(name)
        if h in by_hash and by_hash[h] != name:
            sys.exit(f"hash collision 0x{h:08X}: {by_hash[h]!r} and {name!r}")
        by_hash[h] = name
    if EMPTY_HASH in by_hash:
        sys.exit(f"a name hashes to 0x{EMPTY_HASH:08X}, the empty name's hash")
    entries = sorted(by_hash.items())
    if entries and entries[-1][0] > EMPTY_HASH:
        sys.exit(f"{entries[-1][1]!r} hashes above the empty name, which must come last")
    entries.append((EMPTY_HASH, ""))
    digest = hashlib.sha256(raw).hexdigest()
    out = [
        "// Known-name table of the OOXML runtime: every name the bindings know, with its",
        "// name hash, sorted by hash; OxNameHash.cpp searches it. Generated, do not edit:",
        "//   python3 tools/gen_known_names.py",
        f"//   input {DATA} sha256 {digest}",
        f"// {len(entries)} entries.",
        "",
    ]
    for h, name in entries:
        out.append(f'{{0x{h:08X}u, U"{name}"}},')
    return "\n".join(out) + "\n"


def main():
    os.chdir(ROOT)
    with open(DATA, "rb") as f:
        text = build(f.read())
    if "--check" in sys.argv[1:]:
        with open(OUTPUT, "r", encoding="utf-8") as f:
            if f.read() != text:
                sys.exit(f"{OUTPUT} is out of date: run python3 tools/gen_known_names.py")
        return
    with open(OUTPUT, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
