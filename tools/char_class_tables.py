#!/usr/bin/env python3
# Generates base/core/CharClassTables.inc, the Unicode tables behind CharClass.cpp
# (cluster and word classes, line-break classes, general categories), from the
# data files in data/unicode/. With --check it regenerates in memory and fails,
# showing the difference, when the committed file is not its output.
import hashlib
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generated_output  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
GRAPHEME = "data/unicode/4.1.0/GraphemeBreakProperty.txt"
WORD = "data/unicode/4.1.0/WordBreakProperty.txt"
PROPLIST = "data/unicode/4.1.0/PropList.txt"
LINEBREAK = "data/unicode/5.1.0/LineBreak.txt"
UNICODEDATA = "data/unicode/6.0.0/UnicodeData.txt"
INPUTS = [GRAPHEME, WORD, PROPLIST, LINEBREAK, UNICODEDATA]
OUTPUT = "base/core/CharClassTables.inc"
COMMAND = "python3 tools/char_class_tables.py"

# The punctuation set of the text engines: ASCII and Latin-1 marks, two C1
# controls that old documents use as quotes, the dashes and quotes of
# General Punctuation and the numero sign. Not a Unicode property.
PUNCTUATION = ([0x80, 0x81, 0x93, 0x94, 0xA7, 0xAB, 0xB1, 0xB6, 0xBB, 0x2013, 0x2116] + list(range(0x21, 0x27)) +
               list(range(0x28, 0x2C)) + [0x2D, 0x2F] + list(range(0x3C, 0x41)) + list(range(0x5B, 0x61)) +
               list(range(0x7B, 0x7F)) + list(range(0x201C, 0x2020)))

# Line-break classes in the order of the engines' class numbers; 33 is "not listed".
LINE_BREAK_CLASSES = ["OP", "CL", "QU", "GL", "NS", "EX", "SY", "IS", "PR", "PO", "NU", "AL", "ID", "IN", "HY",
                      "BA", "BB", "B2", "ZW", "CM", "WJ", "H2", "H3", "JL", "JV", "JT", "BK", "CR", "LF", "NL",
                      "SP", "CB", "SA"]
LINE_BREAK_RESOLVED = {"AI": "AL"}     # ambiguous characters read as letters
LINE_BREAK_UNLISTED = {"SG", "XX"}     # surrogates, private use, unknown
LINE_BREAK_LAST = 0x100FA              # the table stops at the end of the Linear B ideograms
LINE_BREAK_OVERRIDES = {0x3000: "ID"}  # kept as entries of their own

GENERAL_CATEGORIES = ["Lu", "Ll", "Lt", "Lm", "Lo", "Mn", "Mc", "Me", "Nd", "Nl", "No", "Pc", "Pd", "Ps", "Pe",
                      "Pi", "Pf", "Po", "Sm", "Sc", "Sk", "So", "Zs", "Zl", "Zp", "Cc", "Cf", "Cs", "Co", "Cn"]
LAST_CODE_POINT = 0x10FFFD


def data_lines(path):
    """(first, last, value) for each data line of a UCD property file."""
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            fields = [x.strip() for x in line.split(";")]
            if len(fields) != 2:
                raise ValueError("%s:%d: expected two fields" % (path, number))
            first, _, last = fields[0].partition("..")
            first = int(first, 16)
            last = int(last, 16) if last else first
            if not 0 <= first <= last <= 0x10FFFF:
                raise ValueError("%s:%d: bad range" % (path, number))
            yield first, last, fields[1]


def bmp_set(path, value):
    units = set()
    for first, last, v in data_lines(path):
        if v == value:
            units.update(cp for cp in range(first, last + 1) if cp <= 0xFFFF)
    if not units:
        raise ValueError("%s has no %s" % (path, value))
    return sorted(units)


def membership_tables():
    tables = [
        ("kControl", "Grapheme_Cluster_Break Control", bmp_set(GRAPHEME, "Control")),
        # The engines' Extend table stops at U+FE0F: the combining half marks
        # U+FE20-FE23 that follow it in the data are not cluster extenders here.
        ("kExtend", "Grapheme_Cluster_Break Extend up to U+FE0F",
         [u for u in bmp_set(GRAPHEME, "Extend") if u <= 0xFE0F]),
        ("kHangulL", "Grapheme_Cluster_Break L", bmp_set(GRAPHEME, "L")),
        ("kHangulV", "Grapheme_Cluster_Break V", bmp_set(GRAPHEME, "V")),
        ("kHangulT", "Grapheme_Cluster_Break T", bmp_set(GRAPHEME, "T")),
        ("kHangulLV", "Grapheme_Cluster_Break LV", bmp_set(GRAPHEME, "LV")),
        ("kHangulLVT", "Grapheme_Cluster_Break LVT", bmp_set(GRAPHEME, "LVT")),
        ("kALetter", "Word_Break ALetter", bmp_set(WORD, "ALetter")),
        ("kNumeric", "Word_Break Numeric", bmp_set(WORD, "Numeric")),
        ("kKatakana", "Word_Break Katakana", bmp_set(WORD, "Katakana")),
        ("kMidLetter", "Word_Break MidLetter", bmp_set(WORD, "MidLetter")),
        ("kMidNum", "Word_Break MidNum", bmp_set(WORD, "MidNum")),
        ("kExtendNumLet", "Word_Break ExtendNumLet", bmp_set(WORD, "ExtendNumLet")),
        ("kFormat", "Word_Break Format", bmp_set(WORD, "Format")),
        ("kWhitespace", "White_Space", bmp_set(PROPLIST, "White_Space")),
        ("kPunctuation", "the engines' punctuation set", sorted(set(PUNCTUATION))),
    ]
    return tables


def line_break_ranges():
    classes = {}
    for first, last, value in data_lines(LINEBREAK):
        for cp in range(first, last + 1):
            if cp in classes:
                raise ValueError("U+%04X listed twice" % cp)
            classes[cp] = value
    ranges = []  # [first, last, class name, override]
    for cp in sorted(classes):
        if cp > LINE_BREAK_LAST:
            break
        name = LINE_BREAK_OVERRIDES.get(cp, classes[cp])
        if name in LINE_BREAK_UNLISTED:
            continue
        name = LINE_BREAK_RESOLVED.get(name, name)
        if name not in LINE_BREAK_CLASSES:
            raise ValueError("U+%04X: unknown line-break class %s" % (cp, name))
        override = cp in LINE_BREAK_OVERRIDES
        if ranges and not override and not ranges[-1][3] and ranges[-1][2] == name:
            prev_last = ranges[-1][1]
            # Joined across a run of unassigned code points only: a gap holding an
            # unlisted (surrogate, private-use) code point stays a gap.
            if all(x not in classes for x in range(prev_last + 1, cp)):
                ranges[-1][1] = cp
                continue
        ranges.append([cp, cp, name, override])
    return [(first, last, LINE_BREAK_CLASSES.index(name)) for first, last, name, _ in ranges]


def general_category_runs():
    """(last code point, category) per UnicodeData line, and for every gap of
    unassigned code points an entry at its end (and one at its start when it is
    longer than one code point)."""
    entries = []
    next_cp = 0
    pending_first = None
    with open(os.path.join(ROOT, UNICODEDATA), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            fields = line.rstrip("\n").split(";")
            if len(fields) != 15:
                raise ValueError("%s:%d: expected 15 fields" % (UNICODEDATA, number))
            cp, name, category = int(fields[0], 16), fields[1], fields[2]
            if category not in GENERAL_CATEGORIES:
                raise ValueError("%s:%d: unknown category %s" % (UNICODEDATA, number, category))
            if name.endswith(", Last>"):
                if pending_first is None:
                    raise ValueError("%s:%d: range end without start" % (UNICODEDATA, number))
                entries.append((cp, category))
                next_cp = cp + 1
                pending_first = None
                continue
            if cp < next_cp:
                raise ValueError("%s:%d: not in code point order" % (UNICODEDATA, number))
            if cp > next_cp:
                if cp - 1 > next_cp:
                    entries.append((next_cp, "Cn"))
                entries.append((cp - 1, "Cn"))
            entries.append((cp, category))
            next_cp = cp + 1
            if name.endswith(", First>"):
                pending_first = cp
    if entries[-1][0] != LAST_CODE_POINT:
        raise ValueError("the data does not end at U+10FFFD")
    return [(last, GENERAL_CATEGORIES.index(category)) for last, category in entries]


def sha256(path):
    with open(os.path.join(ROOT, path), "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def generate():
    out = []
    out.append("// Unicode tables of the character classes (CharClass.cpp): cluster and word classes")
    out.append("// of Unicode 4.1, line-break classes of 5.1, general categories of 6.0.")
    out.append("// Generated: edit the generator, not this.")
    out.append("// Command: " + COMMAND)
    for path in INPUTS:
        out.append("// Input: %s sha256 %s" % (path, sha256(path)))
    for symbol, what, units in membership_tables():
        out.append("")
        out.append("// %s, Basic Multilingual Plane: %d units." % (what, len(units)))
        out.append("static constexpr uint16_t %s[%d] = {" % (symbol, len(units)))
        for i in range(0, len(units), 12):
            out.append("    " + ", ".join("0x%04X" % u for u in units[i:i + 12]) + ",")
        out.append("};")
    ranges = line_break_ranges()
    out.append("")
    out.append("// Line-break classes of Unicode 5.1 up to U+%04X: first, last, class." % LINE_BREAK_LAST)
    out.append("static constexpr LineBreakRange kLineBreakRanges[%d] = {" % len(ranges))
    for i in range(0, len(ranges), 4):
        out.append("    " + " ".join("{0x%04X, 0x%04X, %d}," % r for r in ranges[i:i + 4]))
    out.append("};")
    runs = general_category_runs()
    out.append("")
    out.append("// General categories of Unicode 6.0 up to U+10FFFD: last code point, category.")
    out.append("static constexpr CategoryRun kCategoryRuns[%d] = {" % len(runs))
    for i in range(0, len(runs), 6):
        out.append("    " + " ".join("{0x%04X, %d}," % r for r in runs[i:i + 6]))
    out.append("};")
    return "\n".join(out) + "\n"


def main():
    return generated_output.run("Generates " + OUTPUT, ROOT, OUTPUT, COMMAND, generate)


if __name__ == "__main__":
    sys.exit(main())
