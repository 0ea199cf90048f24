#!/usr/bin/env python3
# Generates RXF_officecommon/src/officeart/EshPropertyKinds.inc, the value kind of
# every OfficeArt property identifier (EshOpt::GetValueKind), from
# data/officeart/property-kinds.txt. With --check it regenerates in memory and
# fails, showing the difference, when the committed file is not its output.
import hashlib
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generated_output  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
INPUT = "data/officeart/property-kinds.txt"
OUTPUT = "RXF_officecommon/src/officeart/EshPropertyKinds.inc"
COMMAND = "python3 tools/officeart_property_kinds.py"
MAX_KIND = 11


def read_groups():
    groups = {}
    with open(os.path.join(ROOT, INPUT), encoding="ascii") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 4:
                raise ValueError("%s:%d: four tab-separated columns expected" % (INPUT, number))
            group, first, name, kinds = int(fields[0]), int(fields[1], 16), fields[2], fields[3].strip()
            if group in groups or first != group * 64:
                raise ValueError("%s:%d: group %d repeated or not at 0x%03X" % (INPUT, number, group, group * 64))
            groups[group] = (name, kinds)
    count = max(groups) + 1
    if sorted(groups) != list(range(count)):
        raise ValueError("%s: groups are not numbered 0 to %d without gaps" % (INPUT, count - 1))
    resolved = []
    for group in range(count):
        name, kinds = groups[group]
        if kinds.startswith("="):
            source = int(kinds[1:])
            if source >= group or groups[source][1].startswith("="):
                raise ValueError("group %d copies group %d, which is not an earlier plain group" % (group, source))
            kinds = groups[source][1]
        values = [int(k) for k in kinds.split()]
        if any(not 0 <= k <= MAX_KIND for k in values) or len(values) > 64:
            raise ValueError("group %d: kinds must be 0 to %d, at most 64 of them" % (group, MAX_KIND))
        resolved.append((name, values))
    return resolved


def sha256(path):
    with open(os.path.join(ROOT, path), "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def generate():
    groups = read_groups()
    out = []
    out.append("// Value kind of each OfficeArt property identifier by group of 64 (EshOpt.cpp).")
    out.append("// Generated: edit the generator or its data, not this file.")
    out.append("// Command: " + COMMAND)
    out.append("// Input: %s sha256 %s" % (INPUT, sha256(INPUT)))
    out.append("")
    for number, (name, kinds) in enumerate(groups):
        if kinds:
            out.append("// Group %d, 0x%03X: %s." % (number, number * 64, name))
            out.append("static constexpr uint8_t kPropertyKindsGroup%d[%d] = {%s};" %
                       (number, len(kinds), ", ".join(str(k) for k in kinds)))
    out.append("")
    out.append("struct EshPropertyKindGroup {")
    out.append("    uint8_t count;")
    out.append("    const uint8_t* kinds;")
    out.append("};")
    out.append("")
    out.append("static constexpr uint32_t kPropertyKindGroupCount = %d;" % len(groups))
    out.append("static constexpr EshPropertyKindGroup kPropertyKindGroups[%d] = {" % len(groups))
    for number, (name, kinds) in enumerate(groups):
        if kinds:
            out.append("    {%d, kPropertyKindsGroup%d}," % (len(kinds), number))
        else:
            out.append("    {0, nullptr},  // %s" % name)
    out.append("};")
    return "\n".join(out) + "\n"


def main():
    return generated_output.run(__doc__, ROOT, OUTPUT, COMMAND, generate)


if __name__ == "__main__":
    sys.exit(main())
