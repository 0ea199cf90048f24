#!/usr/bin/python3
# Prints what olefile's get_metadata() reads of a compound file's two
# property-set streams, one line per property, for PropSetPeerTest to compare.
# Line: S|D <id> <value>, value i:<integer>, b:<0|1>, x:<hex> (up to 64 bytes)
# or h:<size>:<fnv-1a 64>, t:<seconds since 1970> for times, n:<seconds since 1601> for the edit time.
import datetime
import sys

import olefile


def fnv(data):
    h = 0xCBF29CE484222325
    for b in data:
        h ^= b
        h = (h * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return '%016x' % h


def show(value, raw_seconds):
    if isinstance(value, bool):
        return 'b:%d' % int(value)
    if isinstance(value, int):
        return ('n:%d' if raw_seconds else 'i:%d') % value
    if isinstance(value, bytes):
        return 'x:' + value.hex() if len(value) <= 64 else 'h:%d:%s' % (len(value), fnv(value))
    if isinstance(value, datetime.datetime):
        since1601 = (value - datetime.datetime(1601, 1, 1)) // datetime.timedelta(seconds=1)
        return 't:%d' % (since1601 - 11644473600)
    return None


def main():
    ole = olefile.OleFileIO(sys.argv[1])
    meta = ole.get_metadata()
    lines = []
    for tag, names in (('S', meta.SUMMARY_ATTRIBS), ('D', meta.DOCSUM_ATTRIBS)):
        for index, name in enumerate(names):
            value = getattr(meta, name)
            if value is None:
                continue
            text = show(value, tag == 'S' and index + 1 == 10)
            if text is not None:
                lines.append('%s %d %s' % (tag, index + 1, text))
    print('\n'.join(sorted(lines)))


if __name__ == '__main__':
    main()
