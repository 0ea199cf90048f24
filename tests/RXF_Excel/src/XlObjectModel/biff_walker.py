#!/usr/bin/python3
# Test peer of the record model: walks the "Workbook" stream of an .xls file with
# olefile and struct alone and prints what it finds, for the C++ tests to compare
# with what the model reads. Lines:
#   R <record number hex> <payload length> <header position>
#   S <index> <stream position> <UTF-16 units as hex, joined>   (one per SST string)
#   X <strings per bucket> <bucket position>:<offset> ...       (EXTSST)
#   E <message>                                                  (a rule broken)
# Rules checked: every payload is at most 8224 bytes; a string cut by a CONTINUE
# record restarts with a flags byte before further characters and none before
# formatting runs or phonetic data; UTF-16 characters are never split.
import struct
import sys

import olefile

MAX_PAYLOAD = 8224
CONTINUE = 0x003C


def records(stream):
    out, p = [], 0
    while p + 4 <= len(stream):
        number, length = struct.unpack_from("<HH", stream, p)
        if p + 4 + length > len(stream):
            print("E record at %d runs past the stream" % p)
            break
        out.append((number, length, p))
        p += 4 + length
    return out


class Pieces:
    """The SST payload after the counts and each CONTINUE payload after it."""

    def __init__(self, stream, recs, i):
        self.stream = stream
        number, length, p = recs[i]
        self.parts = [(p + 12, p + 4 + length)]
        j = i + 1
        while j < len(recs) and recs[j][0] == CONTINUE:
            self.parts.append((recs[j][2] + 4, recs[j][2] + 4 + recs[j][1]))
            j += 1
        self.k = 0
        self.pos = self.parts[0][0]

    def left(self):
        return self.parts[self.k][1] - self.pos

    def next_part(self):
        self.k += 1
        if self.k >= len(self.parts):
            raise ValueError("string runs past the table")
        self.pos = self.parts[self.k][0]

    def take(self, n):
        if self.left() < n:
            raise ValueError("a field of %d bytes is cut by a record end" % n)
        b = self.stream[self.pos:self.pos + n]
        self.pos += n
        return b

    def at_string_start(self):
        if self.left() == 0 and self.k + 1 < len(self.parts):
            self.next_part()
        return self.pos


def read_string(t):
    start = t.at_string_start()
    count, flags = struct.unpack("<HB", t.take(3))
    if flags & ~0x0D:
        raise ValueError("flags 0x%02X at %d" % (flags, start))
    runs = struct.unpack("<H", t.take(2))[0] if flags & 0x08 else 0
    ext = struct.unpack("<I", t.take(4))[0] if flags & 0x04 else 0
    wide = flags & 1
    units = []
    while len(units) < count:
        if t.left() == 0:
            t.next_part()
            seg = t.take(1)[0]
            if seg & ~0x01:
                raise ValueError("continuation flags 0x%02X" % seg)
            wide = seg & 1
        unit = 2 if wide else 1
        n = min(count - len(units), t.left() // unit)
        if n == 0:
            raise ValueError("a UTF-16 character split across records at %d" % t.pos)
        raw = t.take(n * unit)
        units += list(struct.unpack("<%dH" % n, raw)) if wide else list(raw)
    for _ in range(runs):
        if t.left() == 0:
            t.next_part()  # no flags byte before runs
        t.take(4)
    remaining = ext
    while remaining:
        if t.left() == 0:
            t.next_part()
        n = min(remaining, t.left())
        t.take(n)
        remaining -= n
    return start, units


def main(path):
    ole = olefile.OleFileIO(path)
    if not ole.exists("Workbook"):
        print("E no Workbook stream")
        return
    stream = ole.openstream("Workbook").read()
    recs = records(stream)
    for number, length, p in recs:
        print("R %04X %d %d" % (number, length, p))
        if length > MAX_PAYLOAD:
            print("E record %04X at %d holds %d bytes" % (number, p, length))
    starts = []
    for i, (number, length, p) in enumerate(recs):
        if number == 0x00FC:
            unique = struct.unpack_from("<I", stream, p + 8)[0]
            t = Pieces(stream, recs, i)
            try:
                for index in range(unique):
                    start, units = read_string(t)
                    starts.append(start)
                    print("S %d %d %s" % (index, start, "".join("%04X" % u for u in units)))
            except ValueError as e:
                print("E %s" % e)
        elif number == 0x00FF:
            per = struct.unpack_from("<H", stream, p + 4)[0]
            buckets = [struct.unpack_from("<IH", stream, p + 6 + 8 * b) for b in range((length - 2) // 8)]
            print("X %d %s" % (per, " ".join("%d:%d" % b for b in buckets)))
            for b, (position, offset) in enumerate(buckets):
                if per and b * per < len(starts) and starts[b * per] != position:
                    print("E bucket %d at %d, its first string at %d" % (b, position, starts[b * per]))


if __name__ == "__main__":
    main(sys.argv[1])
