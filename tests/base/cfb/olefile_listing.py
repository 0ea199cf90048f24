# Lists a compound file with olefile in the form the compound-file peer test
# compares ("strict": any defect but the two deliberate ones below fails):
# one line per entry, "<kind>\t<path>\t<size>\t<clsid>\t<fnv64 of bytes>".
import sys

import olefile


def fnv64(data):
    h = 0xCBF29CE484222325
    for b in data:
        h ^= b
        h = (h * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return "%016x" % h


# Two values our writer stores on purpose and olefile remarks on: transaction
# signature 1 in the header, and start sector 0xFFFFFFFF for a stream without data.
DELIBERATE = ("transaction_signature", "sector index for empty stream")


def check_issues(ole):
    for _, message in ole.parsing_issues:
        if not any(d in str(message) for d in DELIBERATE):
            sys.stderr.write("defect: %s\n" % message)
            sys.exit(3)


def main():
    strict = len(sys.argv) > 2 and sys.argv[2] == "strict"
    # Defects are collected rather than raised; strict mode then judges them.
    ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_FATAL)
    if strict:
        check_issues(ole)
    out = sys.stdout.buffer
    out.write(("R\t\t0\t%s\t-\n" % ole.root.clsid).encode("utf-8"))
    for entry in ole.listdir(streams=True, storages=True):
        path = "/".join(entry)
        kind = ole.get_type(entry)
        clsid = ole.getclsid(entry)
        if kind == olefile.STGTY_STREAM:
            if ole.get_size(entry) == 0:
                data = b""
            else:
                data = ole.openstream(entry).read()
            line = "F\t%s\t%d\t%s\t%s\n" % (path, ole.get_size(entry), clsid, fnv64(data))
        else:
            line = "S\t%s\t0\t%s\t-\n" % (path, clsid)
        out.write(line.encode("utf-8", "surrogatepass"))
    if strict:
        check_issues(ole)
    ole.close()


main()
