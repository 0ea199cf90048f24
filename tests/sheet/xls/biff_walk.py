#!/usr/bin/python3
# Second reader of .xls record streams for the BIFF tests: walks the workbook
# stream with olefile and struct alone, checks the record-level rules and prints
# what it found for the C++ tests to hold against the reader and the writer.
#
#   biff_walk.py FILE [--strict-index]
#
# Lines printed:
#   N <stream name>                                   (Workbook, or Book for BIFF5)
#   R <record number hex> <payload length> <header position>
#   S <index> <position> <UTF-16 units as hex, joined>  (one per shared string)
#   X <strings per bucket> <position>:<offset> ...    (EXTSST buckets)
#   K <continued strings> <continues inside characters> <continues before runs or phonetic data>
#   I <INDEX position> <first row> <row limit> <DEFCOLWIDTH position> <DBCELL positions...>
#   D <DBCELL position> <first ROW position> <rows> <cell positions...>
#   B <BOUNDSHEET position> <substream position>
#   P <note>                                          (encrypted: payloads left alone)
#   E <message>                                       (a rule broken)
# Rules: payloads hold at most 8224 bytes; a shared string cut inside its
# characters goes on after a CONTINUE header and one flags byte (0 or 1), cut
# before its formatting runs or phonetic data it goes on with no flags byte; a
# two-byte character is never split; each EXTSST bucket names the start of its
# first string and that string's offset from its record's header; BOUNDSHEET
# positions are BOF records; INDEX entries are DBCELL records whose first field
# leads back to a ROW record. With --strict-index the DBCELL cell offsets must
# also lead, row after row, to records of the block, and a DEFCOLWIDTH position
# the INDEX gives (0 gives none) must be one.
import struct
import sys

import olefile

MAX_PAYLOAD = 8224
CONTINUE = 0x003C
ROW = 0x0208
CELLS = {0x0006, 0x0201, 0x0203, 0x0205, 0x027E, 0x00BD, 0x00BE, 0x00FD, 0x0204, 0x00D6}


def records(stream, out):
    recs, p = [], 0
    while p + 4 <= len(stream):
        number, length = struct.unpack_from("<HH", stream, p)
        if p + 4 + length > len(stream):
            out.append("E record %04X at %d runs past the stream" % (number, p))
            break
        recs.append((number, length, p))
        p += 4 + length
    if 0 < len(stream) - p < 4:
        out.append("E %d bytes after the last record" % (len(stream) - p))
    return recs


class Pieces:
    """The SST payload after its counts, then each CONTINUE payload after it."""

    def __init__(self, stream, recs, i):
        self.stream = stream
        number, length, p = recs[i]
        self.parts = [(p + 12, p + 4 + length, p)]
        j = i + 1
        while j < len(recs) and recs[j][0] == CONTINUE:
            self.parts.append((recs[j][2] + 4, recs[j][2] + 4 + recs[j][1], recs[j][2]))
            j += 1
        self.k = 0
        self.pos = self.parts[0][0]
        self.continued = self.in_chars = self.before_runs = 0

    def left(self):
        return self.parts[self.k][1] - self.pos

    def header(self):
        return self.parts[self.k][2]

    def next_part(self):
        self.k += 1
        if self.k >= len(self.parts):
            raise ValueError("a string runs past the table")
        self.pos = self.parts[self.k][0]

    def take(self, n):
        if self.left() < n:
            raise ValueError("a field of %d bytes is cut by a record end at %d" % (n, self.pos))
        b = self.stream[self.pos:self.pos + n]
        self.pos += n
        return b

    def at_string_start(self):
        # A string that would start exactly at a record end starts after the CONTINUE header.
        if self.left() == 0 and self.k + 1 < len(self.parts):
            self.next_part()
        return self.pos


def read_string(t):
    start = t.at_string_start()
    header = t.header()
    count, flags = struct.unpack("<HB", t.take(3))
    if flags & ~0x0D:
        raise ValueError("flags 0x%02X at %d" % (flags, start))
    runs = struct.unpack("<H", t.take(2))[0] if flags & 0x08 else 0
    ext = struct.unpack("<I", t.take(4))[0] if flags & 0x04 else 0
    wide = flags & 1
    units = []
    first_part = t.k
    while len(units) < count:
        if t.left() == 0:
            t.next_part()
            seg = t.take(1)[0]
            if seg & ~0x01:
                raise ValueError("continuation flags 0x%02X at %d" % (seg, t.pos - 1))
            wide = seg & 1
            t.in_chars += 1
        unit = 2 if wide else 1
        n = min(count - len(units), t.left() // unit)
        if n == 0:
            raise ValueError("a two-byte character split across records at %d" % t.pos)
        raw = t.take(n * unit)
        units += list(struct.unpack("<%dH" % n, raw)) if wide else list(raw)
    for _ in range(runs):
        if t.left() == 0:
            t.next_part()  # no flags byte before runs
            t.before_runs += 1
        t.take(4)
    remaining = ext
    while remaining:
        if t.left() == 0:
            t.next_part()
            t.before_runs += 1
        n = min(remaining, t.left())
        t.take(n)
        remaining -= n
    if t.k != first_part:
        t.continued += 1
    return start, start - header, units


def check_index(stream, recs, at, strict, out):
    for number, length, p in recs:
        if number == 0x0085 and length >= 4:
            bof = struct.unpack_from("<I", stream, p + 4)[0]
            out.append("B %d %d" % (p, bof))
            if at.get(bof, (None,))[0] != 0x0809:
                out.append("E BOUNDSHEET at %d names %d, not a BOF" % (p, bof))
        elif number == 0x020B and length >= 16:
            mic, mac, defcol = struct.unpack_from("<III", stream, p + 8)
            dbs = struct.unpack_from("<%dI" % ((length - 16) // 4), stream, p + 20)
            out.append(("I %d %d %d %d %s" % (p, mic, mac, defcol, " ".join(str(d) for d in dbs))).rstrip())
            if strict and defcol != 0 and at.get(defcol, (None,))[0] != 0x0055:
                out.append("E INDEX at %d names %d, not a DEFCOLWIDTH" % (p, defcol))
            for d in dbs:
                if at.get(d, (None,))[0] != 0x00D7:
                    out.append("E INDEX at %d names %d, not a DBCELL" % (p, d))
                    continue
                check_dbcell(stream, recs, at, d, strict, out)


def check_dbcell(stream, recs, at, d, strict, out):
    length = at[d][1]
    if length < 4:
        out.append("E DBCELL at %d holds %d bytes" % (d, length))
        return
    first = d - struct.unpack_from("<I", stream, d + 4)[0]
    offsets = struct.unpack_from("<%dH" % ((length - 4) // 2), stream, d + 8)
    if at.get(first, (None,))[0] != ROW:
        out.append("E DBCELL at %d leads to %d, not a ROW" % (d, first))
        return
    rows, q = [], first
    while q in at and at[q][0] == ROW:
        rows.append(q)
        q += 4 + at[q][1]
    base = rows[1] if len(rows) > 1 else q
    cells = []
    for o in offsets:
        base += o
        cells.append(base)
    out.append(("D %d %d %d %s" % (d, first, len(rows), " ".join(str(c) for c in cells))).rstrip())
    if not strict:
        return
    if len(offsets) != len(rows):
        out.append("E DBCELL at %d has %d offsets for %d rows" % (d, len(offsets), len(rows)))
    for c in cells:
        if not (q <= c <= d) or (c != d and c not in at):
            out.append("E DBCELL at %d: a cell offset leads to %d, outside the block's records" % (d, c))
        elif c != d and at[c][0] not in CELLS:
            out.append("E DBCELL at %d: a cell offset leads to record %04X" % (d, at[c][0]))


def walk(path, strict):
    out = []
    ole = olefile.OleFileIO(path)
    name = "Workbook" if ole.exists("Workbook") else "Book" if ole.exists("Book") else None
    if name is None:
        return ["E no workbook stream"]
    out.append("N " + name)
    stream = ole.openstream(name).read()
    recs = records(stream, out)
    at = {p: (n, l) for n, l, p in recs}
    for number, length, p in recs:
        out.append("R %04X %d %d" % (number, length, p))
        if length > MAX_PAYLOAD:
            out.append("E record %04X at %d holds %d bytes" % (number, p, length))
    if name == "Book":
        return out  # BIFF5: records only, the rules above are BIFF8's
    if any(number == 0x002F for number, _, _ in recs):
        out.append("P encrypted: payloads not checked")
        return out
    starts = []
    for i, (number, length, p) in enumerate(recs):
        if number == 0x00FC and length >= 8:
            unique = struct.unpack_from("<I", stream, p + 8)[0]
            t = Pieces(stream, recs, i)
            try:
                for index in range(unique):
                    start, offset, units = read_string(t)
                    starts.append((start, offset))
                    out.append("S %d %d %s" % (index, start, "".join("%04X" % u for u in units)))
                if t.left() != 0 or t.k + 1 != len(t.parts):
                    out.append("E bytes left in the table after %d strings" % unique)
            except ValueError as e:
                out.append("E %s" % e)
            out.append("K %d %d %d" % (t.continued, t.in_chars, t.before_runs))
        elif number == 0x00FF and length >= 2:
            per = struct.unpack_from("<H", stream, p + 4)[0]
            buckets = [struct.unpack_from("<IH", stream, p + 6 + 8 * b) for b in range((length - 2) // 8)]
            out.append(("X %d %s" % (per, " ".join("%d:%d" % b for b in buckets))).rstrip())
            for b, (position, offset) in enumerate(buckets):
                k = b * per
                if k >= len(starts):
                    if k > 0 or starts:
                        out.append("E bucket %d lies past the %d strings" % (b, len(starts)))
                    continue
                if starts[k] != (position, offset):
                    out.append("E bucket %d says %d:%d, its first string is at %d:%d"
                               % (b, position, offset, starts[k][0], starts[k][1]))
            if per and len(buckets) * per < len(starts):
                out.append("E %d buckets of %d do not cover %d strings" % (len(buckets), per, len(starts)))
    check_index(stream, recs, at, strict, out)
    return out


def main(argv):
    strict = "--strict-index" in argv
    paths = [a for a in argv[1:] if not a.startswith("--")]
    if len(paths) != 1:
        sys.stderr.write("usage: biff_walk.py FILE [--strict-index]\n")
        return 2
    print("\n".join(walk(paths[0], strict)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
