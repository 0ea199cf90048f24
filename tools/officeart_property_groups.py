#!/usr/bin/env python3
# Generates RXF_officecommon/src/officeart/EshPropertyGroupAccessors.inc, the
# per-property accessors (has, get, set, remove, default) of the OfficeArt
# property groups, from data/officeart/property-groups.txt. Each group's class in
# EshPropertyGroups.h includes its section. With --check it regenerates in memory
# and fails, showing the difference, when the committed file is not its output.
import hashlib
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generated_output  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
INPUT = "data/officeart/property-groups.txt"
KINDS = "data/officeart/property-kinds.txt"
OUTPUT = "RXF_officecommon/src/officeart/EshPropertyGroupAccessors.inc"
COMMAND = "python3 tools/officeart_property_groups.py"

# Value type -> (C++ get type, C++ set parameter type, value kind of the table).
SCALARS = {
    "int": ("int32_t", "int32_t", "EshOpt::KindInteger"),
    "fixed": ("int32_t", "int32_t", "EshOpt::KindFixed"),
    "opacity": ("int32_t", "int32_t", "EshOpt::KindFixed"),
    "bool": ("uint8_t", "bool", "EshOpt::KindFlag"),
    "blip": ("uint32_t", "uint32_t", "EshOpt::KindPictureRef"),
    "blip16": ("uint16_t", "uint16_t", "EshOpt::KindPictureRef"),
}
OPS = set("HGSRD")


def read_rows():
    rows = []
    seen = set()
    with open(os.path.join(ROOT, INPUT), encoding="ascii") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 7:
                raise ValueError("%s:%d: seven tab-separated columns expected" % (INPUT, number))
            group, ident, name, vtype, table, ops, default = fields
            if not re.fullmatch(r"Esh[A-Za-z]+", group) or not re.fullmatch(r"[a-zA-Z][A-Za-z0-9]*", name):
                raise ValueError("%s:%d: bad group or name" % (INPUT, number))
            if table not in ("primary", "tertiary") or not ops or set(ops) - OPS:
                raise ValueError("%s:%d: bad table or operations" % (INPUT, number))
            if not (vtype in SCALARS or vtype in ("colour", "string", "presence") or vtype.startswith("table:")):
                raise ValueError("%s:%d: unknown value type %s" % (INPUT, number, vtype))
            if ("D" in ops) != (default != ""):
                raise ValueError("%s:%d: a default goes with the D operation" % (INPUT, number))
            if (group, name) in seen:
                raise ValueError("%s:%d: %s repeated in %s" % (INPUT, number, name, group))
            seen.add((group, name))
            rows.append((group, int(ident, 16), name, vtype, table == "tertiary", ops, default))
    return rows


# The table's value kind that each accessor type needs.
TYPE_KINDS = {"int": 2, "fixed": 4, "opacity": 4, "bool": 1, "blip": 9, "blip16": 9, "colour": 5, "string": 10}


def table_kinds():
    groups = {}
    with open(os.path.join(ROOT, KINDS), encoding="ascii") as f:
        for line in f:
            line = line.rstrip("\n")
            if line and not line.startswith("#"):
                fields = line.split("\t")
                groups[int(fields[0])] = fields[3].strip()
    def kind(ident):
        group, index = divmod(ident, 64)
        if 0x30 <= index <= 0x3F:
            return 1
        kinds = groups.get(group, "")
        if kinds.startswith("="):
            kinds = groups[int(kinds[1:])]
        values = [int(k) for k in kinds.split()]
        return values[index] if index < len(values) else 0
    return kind


def check_kinds(rows):
    kind = table_kinds()
    for group, ident, name, vtype, _, _, _ in rows:
        wanted = 11 if vtype.startswith("table:") else TYPE_KINDS.get(vtype)
        if wanted is not None and kind(ident) != wanted:
            raise ValueError("%s.%s (0x%04X): the property table gives kind %d, the accessor needs %d" %
                             (group, name, ident, kind(ident), wanted))


def colour_default(text):
    m = re.fullmatch(r"rgb\((\d+),(\d+),(\d+)\)", text)
    if m:
        return "out.SetRGB(%s, %s, %s);" % m.groups()
    m = re.fullmatch(r"shaperef\((0x[0-9A-Fa-f]+)\)", text)
    if m:
        return ("out.SetKindAndPayload(EshColor::ShapeColorRef, 0); "
                "out.SetShapeColorRef(%s, 0, 0, false, false, false);" % m.group(1))
    raise ValueError("bad colour default " + text)


def accessors(row):
    group, ident, name, vtype, tertiary, ops, default = row
    p = name[0].upper() + name[1:]
    t = "true" if tertiary else "false"
    i = "0x%04X" % ident
    out = ["// %s (%s%s), %s" % (name, i, ", tertiary table" if tertiary else "", vtype)]
    if "H" in ops:
        out.append("bool Has%s() const { return HasValue(%s, %s); }" % (p, t, i))
    if vtype in SCALARS:
        get_type, set_type, kind = SCALARS[vtype]
        if "G" in ops:
            if vtype == "bool":
                body = "return GetFlag(%s, %s);" % (t, i)
            elif vtype == "opacity":
                body = "return GetOpacity(%s, %s);" % (t, i)
            else:
                body = "return static_cast<%s>(GetWord(%s, %s));" % (get_type, t, i)
            out.append("%s Get%s() const { %s }" % (get_type, p, body))
        if "S" in ops:
            value = "value ? 1u : 0u" if vtype == "bool" else "static_cast<uint32_t>(value)"
            out.append("void Set%s(%s value) { SetWord(%s, %s, %s, %s); }" % (p, set_type, t, i, kind, value))
        if "D" in ops:
            out.append("static %s Default%s() { return %s; }" % (get_type, p, default))
    elif vtype == "colour":
        if "G" in ops:
            out.append("EshColor& Get%s() const { return GetColour(%s, %s); }" % (p, t, i))
        if "S" in ops:
            out.append("void Set%s(const EshColor& value) { SetColour(%s, %s, value); }" % (p, t, i))
        if "D" in ops:
            out.append("static void Default%s(EshColor& out) { %s }" % (p, colour_default(default)))
    elif vtype == "string":
        if "G" in ops:
            out.append("CsString* Get%s() const { return GetString(%s, %s); }" % (p, t, i))
        if "S" in ops:
            out.append("void Set%s(CsString* value) { SetString(%s, %s, value); }" % (p, t, i))
        if "D" in ops:
            if default != "0":
                raise ValueError("a string default can only be 0 (none)")
            out.append("static const CsString* Default%s() { return nullptr; }" % p)
    elif vtype.startswith("table:"):
        cls = vtype[len("table:"):]
        if "G" in ops:
            out.append("%s* Get%s() const { return dynamic_cast<%s*>(GetPropVal(%s, %s)); }" % (cls, p, cls, t, i))
        if set(ops) - set("HG"):
            raise ValueError("tables offer only has and get")
    elif set(ops) != {"H"}:
        raise ValueError("a presence entry offers only has")
    if "R" in ops:
        out.append("void Remove%s() { RemoveValue(%s, %s); }" % (p, t, i))
    return out


def sha256(path):
    with open(os.path.join(ROOT, path), "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def generate():
    rows = read_rows()
    check_kinds(rows)
    groups = []
    for row in rows:
        if row[0] not in groups:
            groups.append(row[0])
    out = []
    out.append("// Per-property accessors of the OfficeArt property groups; each class in")
    out.append("// EshPropertyGroups.h defines ESH_ACCESSORS_<class> and includes this file.")
    out.append("// Generated: edit the generator or its data, not this file.")
    out.append("// Command: " + COMMAND)
    out.append("// Input: %s sha256 %s" % (INPUT, sha256(INPUT)))
    out.append("// Input: %s sha256 %s" % (KINDS, sha256(KINDS)))
    for group in groups:
        out.append("")
        out.append("#ifdef ESH_ACCESSORS_%s" % group)
        for row in rows:
            if row[0] == group:
                out.extend(accessors(row))
        out.append("#endif")
    return "\n".join(out) + "\n"


def main():
    return generated_output.run(__doc__, ROOT, OUTPUT, COMMAND, generate)


if __name__ == "__main__":
    sys.exit(main())
