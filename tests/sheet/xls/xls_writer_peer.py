#!/usr/bin/python3
# Peer checks of the record stream writer's tests: "walk" checks the record
# structure of a written workbook on its own bytes (record sizes, BoundSheet8,
# Index, DBCell and ExtSST positions, strings split over Continue records);
# "xlrd" prints what python3-xlrd reads, one cell a line.
import struct
import sys

MAX_PAYLOAD = 8224


def records(data):
    out = []
    p = 0
    while p + 4 <= len(data):
        number, length = struct.unpack_from('<HH', data, p)
        out.append((p, number, data[p + 4:p + 4 + length]))
        p += 4 + length
    if p != len(data):
        raise SystemExit('stream does not end on a record boundary')
    return out


class SstReader:
    """Reads the SST strings across Continue records, noting where each starts."""

    def __init__(self, pieces):
        self.pieces = pieces  # (header position, payload)
        self.i = 0
        self.o = 8  # after the two counts

    def at(self):
        return self.pieces[self.i][0] + 4 + self.o

    def header(self):
        return self.pieces[self.i][0]

    def room(self):
        return len(self.pieces[self.i][1]) - self.o

    def next_piece(self):
        self.i += 1
        self.o = 0
        if self.i >= len(self.pieces):
            raise SystemExit('SST runs out of records')

    def take(self, n):
        if self.room() < n:
            raise SystemExit('field split over a Continue record at %d' % self.at())
        b = self.pieces[self.i][1][self.o:self.o + n]
        self.o += n
        return b

    def string(self):
        if self.room() == 0:
            self.next_piece()
        start = self.at()
        offset = start - self.header()
        cch, flags = struct.unpack('<HB', self.take(3))
        runs = struct.unpack('<H', self.take(2))[0] if flags & 8 else 0
        ext = struct.unpack('<I', self.take(4))[0] if flags & 4 else 0
        chars = []
        wide = flags & 1
        left = cch
        while left:
            if self.room() == 0:
                self.next_piece()
                wide = self.take(1)[0] & 1
            step = 2 if wide else 1
            if left * step > self.room() and self.room() % step:
                raise SystemExit('a UTF-16 character split at %d' % self.at())
            n = min(left, self.room() // step)
            raw = self.take(n * step)
            chars.append(raw.decode('utf-16-le') if wide else raw.decode('latin-1'))
            left -= n
        for _ in range(runs):
            if self.room() == 0:
                self.next_piece()
            self.take(4)
        while ext:
            if self.room() == 0:
                self.next_piece()
            n = min(ext, self.room())
            self.take(n)
            ext -= n
        return start, offset, ''.join(chars)


def walk(path):
    import olefile
    ole = olefile.OleFileIO(path)
    data = ole.openstream('Workbook').read()
    recs = records(data)
    by_pos = {p: (n, b) for p, n, b in recs}
    errors = []
    for p, n, b in recs:
        if len(b) > MAX_PAYLOAD:
            errors.append('record 0x%04X at %d holds %d bytes' % (n, p, len(b)))
    # The sheet directory points at each sheet's BOF.
    sheets = [struct.unpack_from('<I', b, 0)[0] for p, n, b in recs if n == 0x0085]
    for s in sheets:
        if by_pos.get(s, (0,))[0] != 0x0809:
            errors.append('BoundSheet8 points at %d, no BOF there' % s)
    # Index: its DBCell positions, and each DBCell's offsets back to its rows.
    checked_blocks = 0
    for idx, (p, n, b) in enumerate(recs):
        if n != 0x020B:
            continue
        count = (len(b) - 16) // 4
        for k in range(count):
            pos = struct.unpack_from('<I', b, 16 + 4 * k)[0]
            if by_pos.get(pos, (0,))[0] != 0x00D7:
                errors.append('Index entry %d points at %d, no DBCell there' % (k, pos))
                continue
            dbcell = by_pos[pos][1]
            first_row = pos - struct.unpack_from('<I', dbcell, 0)[0]
            if by_pos.get(first_row, (0,))[0] != 0x0208:
                errors.append('DBCell at %d: first Row offset misses' % pos)
                continue
            # The second Row record's start, then each row's first cell.
            row_positions = []
            q = first_row
            while by_pos.get(q, (0,))[0] == 0x0208:
                row_positions.append(q)
                q += 4 + len(by_pos[q][1])
            base = row_positions[1] if len(row_positions) > 1 else q
            for j in range(0, (len(dbcell) - 4) // 2):
                step = struct.unpack_from('<H', dbcell, 4 + 2 * j)[0]
                base += step
                if j > 0 and step == 0:
                    continue  # the row before holds no cells
                if base not in by_pos:
                    errors.append('DBCell at %d entry %d misses a record' % (pos, j))
                    break
                number, payload = by_pos[base]
                row = struct.unpack_from('<H', payload, 0)[0] if len(payload) >= 2 else -1
                expected = struct.unpack_from('<H', by_pos[row_positions[j]][1], 0)[0] if j < len(row_positions) else -2
                if number not in (0x00D7,) and row != expected:
                    errors.append('DBCell at %d entry %d points at row %d, not %d' % (pos, j, row, expected))
            checked_blocks += 1
    # Shared strings: read them all; the ExtSST buckets point at string starts.
    strings = []
    for idx, (p, n, b) in enumerate(recs):
        if n != 0x00FC:
            continue
        total, unique = struct.unpack_from('<II', b, 0)
        pieces = [(p, b)]
        j = idx + 1
        while recs[j][1] == 0x003C:
            pieces.append((recs[j][0], recs[j][2]))
            j += 1
        reader = SstReader(pieces)
        starts = [reader.string() for _ in range(unique)]
        strings = [s[2] for s in starts]
        if recs[j][1] != 0x00FF:
            errors.append('SST not followed by ExtSST')
            break
        ext = recs[j][2]
        per = struct.unpack_from('<H', ext, 0)[0]
        buckets = (len(ext) - 2) // 8
        for k in range(buckets):
            ib, cb = struct.unpack_from('<IH', ext, 2 + 8 * k)
            if k * per >= len(starts):
                errors.append('ExtSST bucket %d past the last string' % k)
                continue
            start, offset, _ = starts[k * per]
            if (ib, cb) != (start, offset):
                errors.append('ExtSST bucket %d is (%d, %d), string at (%d, %d)' % (k, ib, cb, start, offset))
    print('records %d sheets %d blocks %d strings %d' % (len(recs), len(sheets), checked_blocks, len(strings)))
    for e in errors[:20]:
        print('ERROR', e)
    return 1 if errors else 0


def dump(path):
    import xlrd
    book = xlrd.open_workbook(path)
    for sheet in book.sheets():
        print('sheet\t%s\t%d\t%d' % (sheet.name, sheet.nrows, sheet.ncols))
        for r in range(sheet.nrows):
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                value = cell.value
                if cell.ctype == xlrd.XL_CELL_NUMBER:
                    value = repr(float(value))
                print('cell\t%s\t%d\t%d\t%d\t%s' % (sheet.name, r, c, cell.ctype, value))
    return 0


if __name__ == '__main__':
    mode, path = sys.argv[1], sys.argv[2]
    sys.exit(walk(path) if mode == 'walk' else dump(path))
