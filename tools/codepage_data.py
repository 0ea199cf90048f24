#!/usr/bin/python3
# Writes data/codepage/single-byte.txt: what Python's codecs decode each byte
# 0x00-0xFF to in Windows-1252 and Latin-1; codepage_tables.py and the code-page
# tests read it. Run with Debian's /usr/bin/python3 from the repo root.
import codecs
import sys


def decode(codec, b):
    try:
        text = codecs.decode(bytes([b]), codec)
    except UnicodeDecodeError:
        return "-"
    return "U+%04X" % ord(text)


def main():
    out = sys.stdout
    out.write("# Single bytes decoded by Python %s's codecs; '-' = undefined in that codec.\n"
              % sys.version.split()[0])
    out.write("# byte\tcp1252\tlatin_1\n")
    for b in range(256):
        out.write("0x%02X\t%s\t%s\n" % (b, decode("cp1252", b), decode("latin_1", b)))


if __name__ == "__main__":
    main()
