#!/usr/bin/env python3
# Generates RXF_officecommon/src/officeart/EshPresetGeometryTables.inc, the packed
# built-in geometry of the preset shape types that BuildPresetGeometry reads, from
# data/officeart/preset-geometry.txt. With --check it regenerates in memory and
# fails, showing the difference, when the committed file is not its output.
import hashlib
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generated_output  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
INPUT = "data/officeart/preset-geometry.txt"
OUTPUT = "RXF_officecommon/src/officeart/EshPresetGeometryTables.inc"
COMMAND = "python3 tools/officeart_preset_geometry.py"
TYPE_COUNT = 203
CONSTANT_SLOTS = 100


def fail(number, message):
    raise ValueError("%s:%d: %s" % (INPUT, number, message))


def ints(text, base=10):
    return [] if text == "-" else [int(v, base) for v in text.split()]


def read():
    constants, rects, types = [], {}, {}
    with open(os.path.join(ROOT, INPUT), encoding="ascii") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if fields[0] == "constants":
                constants = ints(fields[1])
            elif fields[0] == "rect":
                rects[int(fields[1])] = ints(fields[2])
                if len(rects[int(fields[1])]) != 4:
                    fail(number, "a text rectangle has four values")
            elif fields[0] == "type":
                if len(fields) != 8:
                    fail(number, "a type row has eight tab-separated fields")
                t = int(fields[1])
                if not 0 <= t < TYPE_COUNT or t in types:
                    fail(number, "type %d out of range or repeated" % t)
                row = {
                    "flags": int(fields[2], 16),
                    "adjust": ints(fields[3]),
                    "formulas": ints(fields[4], 16),
                    "vertices": ints(fields[5]),
                    "segments": ints(fields[6], 16),
                    "text": None if fields[7] == "-" else int(fields[7]),
                }
                if len(row["adjust"]) > 15 or len(row["formulas"]) > 255 or len(row["vertices"]) > 255 \
                        or len(row["segments"]) > 255 or len(row["vertices"]) % 2:
                    fail(number, "counts do not fit their entry fields")
                if not 0 <= row["flags"] <= 0xFF:
                    fail(number, "flags are one byte")
                if any(not -32768 <= v <= 32767 for v in row["vertices"] + row["adjust"]):
                    fail(number, "vertex values and adjust defaults are signed 16-bit")
                if any(not 0 <= s <= 0xFF for s in row["segments"]):
                    fail(number, "segment bytes are 8-bit")
                for w in row["formulas"]:
                    for byte in ((w >> 8) & 0xFF, (w >> 16) & 0xFF, (w >> 24) & 0xFF):
                        if byte < 100 and byte >= len(constants):
                            fail(number, "formula 0x%08X names constant %d, which is not given" % (w, byte))
                        if 110 <= byte <= 254 and byte not in (200, 201) and byte - 110 >= len(row["formulas"]):
                            fail(number, "formula 0x%08X names a formula beyond the type's" % w)
                for v in row["vertices"]:
                    if v < 0 and -v - 1 >= len(row["formulas"]):
                        fail(number, "vertex value %d names a formula beyond the type's" % v)
                if row["text"] is not None and row["text"] not in rects:
                    fail(number, "text rectangle %d is not given" % row["text"])
                types[t] = row
            else:
                fail(number, "unknown row " + fields[0])
    if len(constants) > CONSTANT_SLOTS:
        raise ValueError("at most %d formula constants" % CONSTANT_SLOTS)
    if sorted(rects) != list(range(len(rects))):
        raise ValueError("text rectangles are numbered 0 on without gaps")
    return constants, rects, types


def sha256(path):
    with open(os.path.join(ROOT, path), "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def wrap(values, per_line, fmt):
    lines = []
    for i in range(0, len(values), per_line):
        lines.append("    " + ", ".join(fmt(v) for v in values[i:i + per_line]) + ",")
    return lines or ["    0,"]


def generate():
    constants, rects, types = read()
    index = [255] * TYPE_COUNT
    entries, adjust, formulas, vertices, segments = [], [], [], [], []
    for number, t in enumerate(sorted(types)):
        row = types[t]
        index[t] = number
        first = (len(adjust), len(formulas), len(vertices), len(segments))
        if max(first) > 0xFFFF:
            raise ValueError("a table outgrew its 16-bit entry index")
        adjust += row["adjust"]
        formulas += row["formulas"]
        vertices += row["vertices"]
        segments += row["segments"]
        entry = []
        for v in first:
            entry += [v & 0xFF, v >> 8]
        entry += [len(row["formulas"]), len(row["vertices"]), len(row["segments"]), t, row["flags"],
                  len(row["adjust"]), 255 if row["text"] is None else row["text"], 0]
        entries.append(entry)
    text = []
    for n in range(len(rects)):
        text += rects[n]
    out = []
    out.append("// Packed built-in geometry of the preset shape types (EshPresetGeometry.cpp): the")
    out.append("// type index, 16-byte entries and the tables they index, all little-endian.")
    out.append("// Generated: edit the generator or its data, not this file.")
    out.append("// Command: %s" % COMMAND)
    out.append("// Input: %s sha256 %s" % (INPUT, sha256(INPUT)))
    out.append("")
    out.append("constexpr uint32_t kPresetEntryCount = %d;" % len(entries))
    out.append("")
    out.append("// Entry number by shape type, 255 for a type without built-in geometry.")
    out.append("constexpr uint8_t kPresetTypeIndex[%d] = {" % TYPE_COUNT)
    out += wrap(index, 16, str)
    out.append("};")
    out.append("")
    out.append("constexpr uint8_t kPresetEntries[%d][16] = {" % len(entries))
    for e in entries:
        out.append("    {" + ", ".join("0x%02X" % b for b in e) + "},")
    out.append("};")
    out.append("")
    for name, ctype, values, per, fmt in (
            ("kPresetVertexValues", "int16_t", vertices, 12, str),
            ("kPresetSegmentBytes", "uint8_t", segments, 16, lambda v: "0x%02X" % v),
            ("kPresetFormulas", "uint32_t", formulas, 6, lambda v: "0x%08Xu" % v),
            ("kPresetAdjustDefaults", "int16_t", adjust, 12, str),
            ("kPresetTextRects", "int16_t", text, 12, str)):
        out.append("constexpr %s %s[%d] = {" % (ctype, name, max(1, len(values))))
        out += wrap(values, per, fmt)
        out.append("};")
        out.append("constexpr uint32_t %sCount = %d;" % (name, len(values)))
        out.append("")
    padded = constants + [0] * (CONSTANT_SLOTS - len(constants))
    out.append("constexpr int16_t kPresetFormulaConstants[%d] = {" % CONSTANT_SLOTS)
    out += wrap(padded, 20, str)
    out.append("};")
    return "\n".join(out) + "\n"


def main():
    return generated_output.run(__doc__, ROOT, OUTPUT, COMMAND, generate)


if __name__ == "__main__":
    sys.exit(main())
