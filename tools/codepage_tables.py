#!/usr/bin/env python3
# Generates base/core/ChCodePageTables.inc, the tables behind ChCodePage.cpp,
# from the data files in data/codepage/. With --check it regenerates in memory
# and fails, showing the difference, when the committed file is not its output.
import hashlib
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generated_output  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
INPUTS = ["data/codepage/single-byte.txt", "data/codepage/cp1252-not-mapped.txt", "data/codepage/charsets.txt"]
OUTPUT = "base/core/ChCodePageTables.inc"
COMMAND = "python3 tools/codepage_tables.py"


def rows(path):
    with open(os.path.join(ROOT, path), encoding="ascii") as f:
        for line in f:
            line = line.rstrip("\n")
            if line and not line.startswith("#"):
                yield line.split("\t")


def code_point(text):
    if not text.startswith("U+"):
        raise ValueError("not a code point: " + text)
    return int(text[2:], 16)


def cp1252_upper_half():
    decoded = {}
    for fields in rows(INPUTS[0]):
        decoded[int(fields[0], 16)] = fields[1]
    not_mapped = set()
    for fields in rows(INPUTS[1]):
        byte = int(fields[0], 16)
        if decoded.get(byte) != fields[1]:
            raise ValueError("0x%02X: %s is not the codec's %s" % (byte, fields[1], decoded.get(byte)))
        not_mapped.add(byte)
    table = []
    for byte in range(0x80, 0xA0):
        value = decoded[byte]
        table.append(0xFFFD if value == "-" or byte in not_mapped else code_point(value))
    return table


def charset_code_pages():
    table = [1252] * 256
    names = {}
    for fields in rows(INPUTS[2]):
        charset, code_page = int(fields[0]), int(fields[1])
        if not 0 <= charset <= 255 or charset in names:
            raise ValueError("bad or repeated character set %d" % charset)
        table[charset] = code_page
        names[charset] = fields[2]
    return table


def sha256(path):
    with open(os.path.join(ROOT, path), "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def generate():
    out = []
    out.append("// Tables of the code-page conversions (ChCodePage.cpp): the Windows-1252 upper")
    out.append("// half and the font character-set map. Generated: edit the generator, not this.")
    out.append("// Command: " + COMMAND)
    for path in INPUTS:
        out.append("// Input: %s sha256 %s" % (path, sha256(path)))
    out.append("")
    out.append("// Units 0x80-0x9F of Windows-1252; U+FFFD where the engines map nothing.")
    out.append("static constexpr uint16_t kCp1252UpperHalf[32] = {")
    upper = cp1252_upper_half()
    for i in range(0, 32, 8):
        out.append("    " + ", ".join("0x%04X" % u for u in upper[i:i + 8]) + ",")
    out.append("};")
    out.append("")
    out.append("// Code page of each font character set.")
    out.append("static constexpr uint16_t kCharsetCodePage[256] = {")
    charsets = charset_code_pages()
    for i in range(0, 256, 8):
        out.append("    " + ", ".join("%d" % c for c in charsets[i:i + 8]) + ",  // %d-%d" % (i, i + 7))
    out.append("};")
    return "\n".join(out) + "\n"


def main():
    return generated_output.run(__doc__, ROOT, OUTPUT, COMMAND, generate)


if __name__ == "__main__":
    sys.exit(main())
