#!/usr/bin/python3
# An independent walk of the OfficeArt drawing records of Word, Excel and PowerPoint
# compound files, with olefile and struct only: finds each drawing's top-level
# record, prints its record tree (depth, type, instance, version, length) and can
# save each top-level record's bytes. The OfficeArt tests compare our reader's tree
# with this one; the saved records are the record reader's fuzz seeds.
#
#   officeart_walk.py FILE...                 trees on standard output
#   officeart_walk.py --extract DIR FILE...   also DIR/<file>.<n>.bin per drawing
import argparse
import os
import struct
import sys

import olefile


def header(data, pos):
    vi, rtype, length = struct.unpack_from("<HHI", data, pos)
    return vi & 0xF, vi >> 4, rtype, length


def is_officeart(rtype):
    return 0xF000 <= rtype <= 0xF122


def tree(data):
    """The record tree of the one record that starts data, as lines in document order."""
    lines = []
    stack = [[0, len(data), 0]]
    while stack:
        top = stack[-1]
        if top[0] + 8 > top[1]:
            stack.pop()
            continue
        pos = top[0]
        version, instance, rtype, length = header(data, pos)
        if pos + 8 + length > top[1]:
            raise ValueError("record 0x%04X at %d runs past its container" % (rtype, pos))
        lines.append("%d %04X %03X %X %d" % (top[2], rtype, instance, version, length))
        top[0] = pos + 8 + length
        if version == 0xF:
            stack.append([pos + 8, pos + 8 + length, top[2] + 1])
    return lines


def split_records(data):
    """The complete OfficeArt records one after another in data, skipping stray bytes."""
    out, pos = [], 0
    while pos + 8 <= len(data):
        version, instance, rtype, length = header(data, pos)
        if is_officeart(rtype) and version == 0xF and pos + 8 + length <= len(data):
            out.append(data[pos:pos + 8 + length])
            pos += 8 + length
        else:
            pos += 1  # a Word drawing's one-byte label
    return out


def word_drawings(ole):
    fib = ole.openstream("WordDocument").read()
    table = "1Table" if struct.unpack_from("<H", fib, 0x0A)[0] & 0x0200 else "0Table"
    fc, lcb = struct.unpack_from("<II", fib, 0x22A)
    data = ole.openstream(table).read()[fc:fc + lcb]
    return split_records(data)


def excel_drawings(ole):
    data = ole.openstream("Workbook").read()
    group, sheets, stack, pos, last = b"", [], [], 0, None
    while pos + 4 <= len(data):
        rtype, length = struct.unpack_from("<HH", data, pos)
        body = data[pos + 4:pos + 4 + length]
        if rtype == 0x0809:
            stack.append(b"")
        elif rtype == 0x000A and stack:
            sheets.append(stack.pop())
        elif rtype == 0x00EB or (rtype == 0x003C and last == 0x00EB):
            group += body
        elif (rtype == 0x00EC or (rtype == 0x003C and last == 0x00EC)) and stack:
            stack[-1] += body
        if rtype != 0x003C:
            last = rtype
        pos += 4 + length
    out = split_records(group)
    for sheet in sheets:
        out += split_records(sheet)
    return out


def powerpoint_drawings(ole):
    data = ole.openstream("PowerPoint Document").read()
    out, stack = [], [[0, len(data)]]
    while stack:
        top = stack[-1]
        if top[0] + 8 > top[1]:
            stack.pop()
            continue
        pos = top[0]
        version, instance, rtype, length = header(data, pos)
        if pos + 8 + length > top[1]:
            stack.pop()
            continue
        top[0] = pos + 8 + length
        if is_officeart(rtype) and version == 0xF:
            out.append(data[pos:pos + 8 + length])
        elif version == 0xF:
            stack.append([pos + 8, pos + 8 + length])
    return out


def drawings(path):
    ole = olefile.OleFileIO(path)
    try:
        if ole.exists("WordDocument"):
            found = word_drawings(ole)
        elif ole.exists("Workbook"):
            found = excel_drawings(ole)
        elif ole.exists("PowerPoint Document"):
            found = powerpoint_drawings(ole)
        else:
            found = []
    finally:
        ole.close()
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--extract", metavar="DIR")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    for path in args.files:
        name = os.path.basename(path)
        found = drawings(path)
        for n, record in enumerate(found):
            print("drawing %s %d %d" % (name, n, len(record)))
            for line in tree(record):
                print(line)
            if args.extract:
                with open(os.path.join(args.extract, "%s.%d.bin" % (name, n)), "wb") as f:
                    f.write(record)
    return 0


if __name__ == "__main__":
    sys.exit(main())
