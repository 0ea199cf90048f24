#!/usr/bin/env python3
# Generates sheet/functions/BuiltInFunctionTable.inc, the worksheet functions'
# names, registrations, argument shapes, name mapping and formula-text descriptions,
# and sheet/formula/FormulaFunctionTable.inc, every BIFF8 function a formula can
# call, from data/sheet/functions.txt. With --check it regenerates in memory and
# fails, showing the difference, when a committed file is not its output.
import argparse
import difflib
import hashlib
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
INPUT = "data/sheet/functions.txt"
OUTPUT = "sheet/functions/BuiltInFunctionTable.inc"
FORMULA_OUTPUT = "sheet/formula/FormulaFunctionTable.inc"
COMMAND = "python3 tools/gen_function_table.py"
NAME_COUNT = 122
FUNCTION_COUNT = 120

# Argument counts each shape number allows: (min, max). The registry builds the
# groups; the data file's counts must agree with them.
SHAPE_COUNTS = {0: (0, 0), 1: (1, 1), 2: (2, 2), 3: (3, 3), 4: (4, 4), 5: (1, 2), 6: (2, 3), 7: (2, 5),
               8: (3, 5), 9: (3, 6), 10: (4, 5), 11: (4, 6), 12: (1, 1), 13: (2, 2), 14: (1, 2),
               15: (2, 3), 16: (2, 4), 17: (3, 4), 18: (1, 30), 19: (2, 30)}


def fail(number, message):
    raise ValueError("%s:%d: %s" % (INPUT, number, message))


def read():
    names, functions, others, section = {}, [], [], None
    with open(os.path.join(ROOT, INPUT), encoding="ascii") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            if line.startswith("["):
                section = line
                continue
            fields = line.split("\t")
            if section == "[names]":
                if len(fields) != 2:
                    fail(number, "two columns expected")
                index = int(fields[0])
                if index in names or index != len(names):
                    fail(number, "name indexes must run from 0 without gaps")
                names[index] = fields[1]
            elif section == "[functions]":
                if len(fields) not in (8, 9):
                    fail(number, "eight columns expected, a ninth for formula-text classes")
                biff, name, shape, low, high = int(fields[0]), fields[1], int(fields[2]), int(fields[3]), int(fields[4])
                classes = [int(c) for c in fields[5].split(",")]
                step, callback = int(fields[6]), fields[7]
                text_classes = [int(c) for c in fields[8].split(",")] if len(fields) == 9 else classes
                if not all(c in (1, 2) for c in text_classes) or not 1 <= len(text_classes) <= 11:
                    fail(number, "%s: formula-text classes must be 1 or 2, result first" % name)
                if not callback.startswith("Fn_"):
                    fail(number, "%s: the callback must be a function body named Fn_..." % name)
                if shape not in SHAPE_COUNTS or SHAPE_COUNTS[shape] != (low, high):
                    fail(number, "%s: counts %d-%d disagree with shape %d" % (name, low, high, shape))
                if not all(c in (1, 2) for c in classes) or not 1 <= len(classes) <= 11:
                    fail(number, "%s: operand classes must be 1 or 2, result first" % name)
                if functions and step < functions[-1]["step"]:
                    fail(number, "registration steps must not go backwards")
                functions.append(dict(biff=biff, name=name, shape=shape, low=low, high=high, classes=classes,
                                      step=step, callback=callback, text_classes=text_classes, line=number))
            elif section == "[other functions]":
                if len(fields) != 5:
                    fail(number, "five columns expected")
                biff, name, low, high = int(fields[0]), fields[1], int(fields[2]), int(fields[3])
                classes = [int(c) for c in fields[4].split(",")]
                if not 0 <= low <= high <= 30:
                    fail(number, "%s: argument counts %d-%d out of order" % (name, low, high))
                if not all(c in (1, 2, 4) for c in classes) or not 1 <= len(classes) <= 11:
                    fail(number, "%s: operand classes must be 1, 2 or 4, result first" % name)
                if others and biff <= others[-1]["biff"]:
                    fail(number, "other functions must be ordered by BIFF index")
                others.append(dict(biff=biff, name=name, low=low, high=high, classes=classes, line=number))
            else:
                fail(number, "line outside a section")
    if len(functions) != FUNCTION_COUNT:
        raise ValueError("%s: %d functions, %d expected" % (INPUT, len(functions), FUNCTION_COUNT))
    if len(names) != NAME_COUNT:
        raise ValueError("%s: %d names, %d expected" % (INPUT, len(names), NAME_COUNT))
    by_name = {n: i for i, n in names.items()}
    seen = set()
    for fn in functions:
        if fn["biff"] in seen:
            fail(fn["line"], "BIFF index %d registered twice" % fn["biff"])
        seen.add(fn["biff"])
        if fn["name"] not in by_name:
            fail(fn["line"], "%s is not in the name table" % fn["name"])
        fn["nameIndex"] = by_name[fn["name"]]
    taken = {fn["name"] for fn in functions}
    for fn in others:
        if fn["biff"] in seen:
            fail(fn["line"], "BIFF index %d is also an implemented function" % fn["biff"])
        if fn["name"] in taken or not fn["name"] or not all(ch.isupper() or ch.isdigit() or ch == "." for ch in fn["name"]):
            fail(fn["line"], "%s: names must be unique, upper case" % fn["name"])
        seen.add(fn["biff"])
        taken.add(fn["name"])
    return names, functions, others


def class_word(classes):
    word = 0
    for k, c in enumerate(classes):
        word |= c << (3 * k)
    return word


def sha256(path):
    with open(os.path.join(ROOT, path), "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def class_letters(classes):
    # Result first, then one per argument; the last repeats, so trailing repeats go.
    letters = [{1: "V", 2: "R", 4: "A"}[c] for c in classes]
    while len(letters) > 2 and letters[-1] == letters[-2]:
        letters.pop()
    return "".join(letters)


def generate_formula_table(functions, others):
    rows = [(fn["biff"], fn["name"], fn["low"], fn["high"], class_letters(fn["text_classes"]), True) for fn in functions]
    rows += [(fn["biff"], fn["name"], fn["low"], fn["high"], class_letters(fn["classes"]), False) for fn in others]
    rows.sort()
    out = []
    out.append("// Every BIFF8 function a formula can call, by BIFF index: the implemented ones and")
    out.append("// those kept as tokens (FormulaFunctionTable.cpp looks them up).")
    out.append("// Generated: edit the generator or its data, not this file.")
    out.append("// Command: " + COMMAND)
    out.append("// Input: %s sha256 %s" % (INPUT, sha256(INPUT)))
    out.append("")
    out.append("static constexpr FormulaFunctionInfo kFunctions[%d] = {" % len(rows))
    for biff, name, low, high, letters, implemented in rows:
        out.append('    {%d, "%s", %d, %d, "%s"},%s' % (biff, name, low, high, letters,
                                                   "" if implemented else "  // not implemented"))
    out.append("};")
    return "\n".join(out) + "\n"


def generate():
    names, functions, others = read()
    out = []
    out.append("// The worksheet functions' tables: names, registrations in order, BIFF index to")
    out.append("// name mapping and formula-text descriptions (BuiltInFunctionRegistry.cpp).")
    out.append("// Generated: edit the generator or its data, not this file.")
    out.append("// Command: " + COMMAND)
    out.append("// Input: %s sha256 %s" % (INPUT, sha256(INPUT)))
    out.append("")
    out.append("static constexpr const char* kBuiltInFunctionNameTable[%d] = {" % len(names))
    for i in range(len(names)):
        out.append('    "%s",  // %d' % (names[i], i))
    out.append("};")
    out.append("")
    callbacks = []
    for fn in functions:
        if fn["callback"] not in callbacks:
            callbacks.append(fn["callback"])
    implemented = functions
    out.append("// Callbacks, defined beside the functions they compute.")
    for cb in callbacks:
        out.append("OperandToken* %s(OperandToken* const* argsBegin, OperandToken* const* argsEnd, "
                   "EvaluationContext& context);" % cb)
    out.append("")
    out.append("// Registrations in the order the registry runs them, step by step.")
    out.append("static constexpr BuiltInFunctionRegistration kBuiltInFunctionRegistrations[%d] = {" % len(implemented))
    for fn in implemented:
        out.append('    {%d, %d, %d, %s},  // step %d, "%s"' % (fn["biff"], fn["shape"], fn["nameIndex"],
                                                              fn["callback"], fn["step"], fn["name"]))
    out.append("};")
    out.append("")
    out.append("// BIFF index to name index, by BIFF index.")
    out.append("static constexpr BuiltInFunctionNameMapping kBuiltInFunctionNameMap[%d] = {" % len(functions))
    for fn in sorted(functions, key=lambda f: f["biff"]):
        out.append('    {%d, %d},  // "%s"' % (fn["biff"], fn["nameIndex"], fn["name"]))
    out.append("};")
    out.append("")
    out.append("// Formula-text descriptions: name index, BIFF index, operand-class word (3 bits")
    out.append("// each, result first), fewest and most arguments.")
    out.append("static constexpr BuiltInFunctionDescription kBuiltInFunctionDescriptionTable[%d] = {" % len(functions))
    for fn in sorted(functions, key=lambda f: f["nameIndex"]):
        out.append('    {%d, %d, 0%o, %d, %d},  // "%s"' % (fn["nameIndex"], fn["biff"], class_word(fn["classes"]),
                                                          fn["low"], fn["high"], fn["name"]))
    out.append("};")
    return {OUTPUT: "\n".join(out) + "\n", FORMULA_OUTPUT: generate_formula_table(functions, others)}


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--check", action="store_true", help="compare with the committed output")
    args = parser.parse_args()
    outputs = generate()
    status = 0
    for path, text in outputs.items():
        target = os.path.join(ROOT, path)
        if args.check:
            try:
                with open(target, encoding="ascii") as f:
                    committed = f.read()
            except FileNotFoundError:
                committed = ""
            if committed != text:
                sys.stdout.writelines(difflib.unified_diff(committed.splitlines(True), text.splitlines(True),
                                                           path, "regenerated"))
                print("%s is not what %s generates" % (path, COMMAND))
                status = 1
            continue
        with open(target, "w", encoding="ascii") as f:
            f.write(text)
    return status


if __name__ == "__main__":
    sys.exit(main())
