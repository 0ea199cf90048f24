#!/usr/bin/python3
# Writes peer_values.txt: worksheet-function calls over a fixed grid of cells,
# with the results LibreOffice computes for them. Each function is called with
# typical arguments, then with each argument replaced in turn by every kind of
# value (numbers, edge numbers, texts, booleans, errors, blank and filled cells,
# ranges, arrays, a left-out argument), plus hand-picked edge cases.
# Run with Debian's python3 (openpyxl) and /usr/bin/soffice:
#   /usr/bin/python3 tests/sheet/functions/data/make_peer_values.py
# The formulas go into an xlsx, a private headless LibreOffice profile that
# always recalculates converts it to xlsx again, and the values are read back
# from the sheet's XML as written (openpyxl would turn results that LibreOffice
# formats as dates into date objects and round their serials).
import os
import re
import shutil
import subprocess
import sys
import tempfile

import xml.etree.ElementTree as ET
import zipfile

import openpyxl

HERE = os.path.dirname(os.path.abspath(__file__))
OUTPUT = os.path.join(HERE, "peer_values.txt")

# The grid: cell -> value ("s:" text, "b:" boolean, "e:" error, else a number).
GRID = {
    "A1": "1", "A2": "2.5", "A3": "-3", "A4": "4", "A5": "10", "A6": "0",
    "B1": "s:abc", "B2": "s:12", "B3": "s:a  b", "B4": "s:ABC", "B5": "s:Hello wORLD", "B6": "s:3/14/2024",
    "C1": "b:TRUE", "C2": "b:FALSE", "C3": "b:TRUE", "C4": "b:FALSE", "C5": "b:TRUE", "C6": "b:TRUE",
    "E1": "e:#N/A", "E2": "e:#DIV/0!", "E3": "e:#VALUE!", "E4": "e:#REF!", "E5": "e:#NUM!", "E6": "e:#NAME?",
    "F1": "1", "F2": "s:t", "F3": "b:TRUE", "F5": "e:#N/A", "F6": "5",
    "G1": "1", "G2": "3", "G3": "5", "G4": "5", "G5": "7", "G6": "9",
    "H1": "s:one", "H2": "s:three", "H3": "s:five", "H4": "s:five b", "H5": "s:seven", "H6": "s:nine",
    "I1": "s:a", "I2": "s:c", "I3": "s:k", "I4": "s:m", "I5": "s:z", "I6": "s:zz",
    "J1": "40000", "J2": "40000.75", "J3": "59", "J4": "61", "J5": "0.5", "J6": "45000.25",
    "K1": "-100", "K2": "50", "K3": "60", "K4": "70", "K5": "-10", "K6": "20",
}

# Argument kinds every argument position is tried with.
KINDS = ["1.5", "-2", "0", "1E+300", "1E-300", "\"3\"", "\"abc\"", "\"\"", "TRUE", "FALSE", "#N/A", "#DIV/0!",
         "D1", "A2", "B1", "B2", "C1", "E2", "A1:A6", "F1:F6", "B1:B6", "{1,2;3,4}", "{1,\"a\";TRUE,4}", ""]

# name: typical arguments (the first list), then extra calls.
FUNCTIONS = {
    "ABS": [["-2.5"]], "ACOS": [["0.5"]], "ACOSH": [["2"]], "ASIN": [["0.5"]], "ASINH": [["2"]], "ATAN": [["2"]],
    "ATAN2": [["1", "2"], ["0", "0"], ["-1", "0"]], "ATANH": [["0.5"], ["1"]], "COS": [["2"]], "COSH": [["2"]],
    "DEGREES": [["1"]], "EXP": [["2"], ["1000"]], "FACT": [["5"], ["3.9"], ["64"], ["0"], ["-1"]],
    "INT": [["-1.5"]], "LN": [["2"], ["0"]], "LOG": [["100", "10"], ["8", "2"], ["8", "1"], ["100"]],
    "LOG10": [["1000"]], "MOD": [["-3", "2"], ["3", "-2"], ["5", "0"], ["5.5", "2"]],
    "PI": [[]], "POWER": [["2", "10"], ["0", "-1"], ["-8", "3"], ["0.5", "-1023"], ["0", "0"]],
    "PRODUCT": [["2", "3"], ["A1:A5"], ["D1:D6"]], "RADIANS": [["180"]],
    "ROUND": [["2.5", "0"], ["-2.5", "0"], ["1234.5", "-2"], ["1.005", "2"], ["2.345", "1.9"]],
    "ROUNDDOWN": [["3.149", "2"], ["-3.149", "2"], ["1299", "-2"]], "ROUNDUP": [["3.14159", "2"], ["-3.14159", "2"],
    ["1234", "-2"], ["2.5", "0"]], "SIN": [["2"]], "SINH": [["2"]], "SQRT": [["2"], ["-1"]], "SUM": [["1", "2"],
    ["A1:A6", "C1:C6"], ["1", "TRUE", "\"2\""]], "TAN": [["2"]], "TANH": [["2"]], "TRUNC": [["-7.9"], ["3.999", "2"]],
    "AND": [["TRUE", "1"], ["TRUE", "0"], ["C1:C3"], ["D1:D6"]], "OR": [["FALSE", "0"], ["C2", "C1"], ["D1:D6"]],
    "IF": [["TRUE", "1", "2"], ["FALSE", "1", "2"], ["FALSE", "1"], ["0", "\"a\"", "\"b\""]], "NOT": [["TRUE"], ["0"]],
    "TRUE": [[]], "FALSE": [[]],
    "DATE": [["2000", "14", "1"], ["1900", "3", "1"], ["2024", "2", "29"], ["1999", "12", "31"], ["2000", "1", "-5"],
             ["10000", "1", "1"], ["2000.7", "1.5", "1.9"]],
    "DATEVALUE": [["\"3/14/2024\""], ["\"2024-03-14\""], ["\"14-Mar-2024\""], ["\"March 14, 2024\""], ["\"1:30 PM\""],
                  ["\"3/14/2024 13:30\""], ["\"2/30/2024\""], ["B6"]],
    "DAY": [["40000"], ["40000.75"]], "MONTH": [["40000"]], "YEAR": [["40000"], ["2958465"]], "HOUR": [["0.75"], ["40000.75"]],
    "MINUTE": [["0.5104166666666666"]], "SECOND": [["0.5104166666666666"], ["0.00001"]],
    "TIME": [["12", "0", "0"], ["1", "-1", "0"], ["0", "0", "-1"], ["25", "0", "0"], ["13", "30", "15"]],
    "TIMEVALUE": [["\"1:30 PM\""], ["\"13:30:15\""], ["\"3/14/2024 6:00\""], ["\"3/14/2024\""], ["\"25:00\""]],
    "WEEKDAY": [["40000"], ["40000", "2"], ["40000", "3"], ["40000", "4"], ["61", "2"], ["45000.25", "1"]],
    "DAYS360": [["40572", "40633"], ["40572", "40633", "TRUE"], ["40574", "40633"], ["40574", "40633", "TRUE"],
                ["40633", "40572"], ["39872", "39903"]],
    "COUNT": [["1", "", "\"x\"", "TRUE"], ["A1:F6"], ["{1,\"a\";TRUE,4}"]],
    "COUNTA": [["1", "", "\"x\"", "TRUE"], ["A1:F6"], ["D1:D6"]], "COUNTBLANK": [["A1:F6"], ["D1:D6"], ["F1:F6"]],
    "AVERAGE": [["1", "2", "3"], ["A1:A6"], ["A1:A6", "C1:C6"], ["F1:F6"], ["D1:D6"], ["1", "TRUE"]],
    "AVEDEV": [["1", "2", "4"], ["A1:A6"], ["D1:D6"]], "STDEV": [["2", "4", "4", "4", "5", "5", "7", "9"], ["A1:A6"]],
    "STDEVA": [["A1:A6", "C1:C6"], ["1", "3"]], "STDEVP": [["2", "4", "4", "4", "5", "5", "7", "9"], ["A1:A6"]],
    "STDEVPA": [["A1:A6", "C1:C6"], ["1", "3"]], "VAR": [["1", "2", "3", "4"], ["A1:A6"]],
    "VARA": [["A1:A6", "C1:C6"], ["1", "3"]], "VARP": [["1", "2", "3", "4"], ["A1:A6"]],
    "VARPA": [["A1:A6", "C1:C6"], ["1", "3"]], "SKEW": [["1", "2", "3", "10"], ["A1:A6"], ["1", "2"], ["3", "3", "3"]],
    "KURT": [["1", "2", "3", "10", "4"], ["A1:A6"], ["1", "2", "3"]],
    "LARGE": [["A1:A6", "2"], ["{3,1,2}", "1"], ["A1:A6", "0"], ["A1:A6", "7"], ["A1:A6", "2.9"]],
    "SMALL": [["A1:A6", "2"], ["{3,1,2}", "1"], ["A1:A6", "0"], ["A1:A6", "7"], ["A1:A6", "2.9"]],
    "MAX": [["-5", "-2"], ["A1:A6"], ["B1:B6"], ["-5", ""]], "MIN": [["4", "-2"], ["A1:A6"], ["B1:B6"]],
    "RAND": [],
    "CHAR": [["65"], ["0"], ["256"], ["255"]], "CODE": [["\"A\""], ["\"\""], ["B1"]],
    "CONCATENATE": [["\"a\"", "1.5", "TRUE"], ["B1", "A2"], ["\"x\""]],
    "EXACT": [["\"ABC\"", "\"abc\""], ["\"1\"", "1"], ["B1", "\"abc\""]],
    "FIND": [["\"b\"", "\"abc\""], ["\"B\"", "\"abc\""], ["\"c\"", "\"abc\"", "4"], ["\"\"", "\"\"", "1"],
             ["\"\"", "\"abc\"", "4"], ["\"a\"", "\"banana\"", "3"]],
    "LEFT": [["\"abc\""], ["\"abc\"", "5"], ["\"abc\"", "-1"], ["123.5", "3"], ["\"abc\"", "0"]],
    "LEN": [["\"abc\""], ["1.5"], ["\"\""]], "LOWER": [["\"ABC dEf\""]],
    "MID": [["\"abc\"", "3", "5"], ["\"abc\"", "4", "1"], ["\"abc\"", "0", "1"], ["\"abc\"", "2", "0"]],
    "PROPER": [["\"hello wORLD\""], ["\"o'neil\""], ["\"2nd\""]],
    "REPLACE": [["\"abcdef\"", "3", "2", "\"X\""], ["\"abcdef\"", "10", "1", "\"X\""], ["\"abc\"", "0", "1", "\"X\""]],
    "REPT": [["\"ab\"", "3"], ["\"ab\"", "-1"], ["\"\"", "5"], ["\"ab\"", "0"]],
    "RIGHT": [["\"abc\"", "2"], ["\"abc\"", "0"], ["\"abc\""]], "T": [["\"abc\""], ["5"], ["#N/A"], ["B1"], ["A1"]],
    "TRIM": [["\"  a   b  \""], ["\"   \""], ["\"a\tb\""]], "UPPER": [["\"abc Def\""], ["\"\""]],
    "VALUE": [["\"12\""], ["\"12abc\""], ["\"\""], ["\"1.5E3\""], ["\"3/14/2024\""], ["\"13:30\""], ["B2"]],
    "DDB": [["1000", "100", "5", "1"], ["1000", "100", "5", "5"], ["0", "0", "5", "1"], ["1000", "100", "5", "6"],
            ["1000", "100", "5", "1.5"], ["1000", "100", "5", "2", "1.5"]],
    "FV": [["0.1", "2", "-100"], ["0", "12", "-100"], ["0.05", "10", "-100", "-1000", "1"]],
    "IPMT": [["0.1", "1", "2", "1000"], ["0.1", "2", "3", "1000", "0", "1"], ["0.1", "0", "2", "1000"]],
    "IRR": [["K1:K4"], ["K1:K4", "0.2"], ["{-100,110}"], ["A1:A6"], ["K1"], ["{1,2,3}"]],
    "NPER": [["0.1", "-100", "500"], ["0", "-10", "100"], ["-0.01", "-100", "500"]],
    "NPV": [["0.1", "100", "100"], ["0.1", "K1:K6"], ["-1", "100"], ["0.05", "A1:A6", "C1"]],
    "PMT": [["0.1", "2", "1000"], ["0", "10", "1000"], ["0.05", "10", "1000", "100", "1"]],
    "PPMT": [["0.1", "1", "2", "1000"], ["0.1", "2", "3", "1000", "0", "1"]],
    "PV": [["0.1", "2", "-100"], ["0", "12", "-100"], ["0.05", "10", "-100", "1000", "1"]],
    "RATE": [["10", "-100", "800"], ["10", "0", "-100", "200"], ["12", "-50", "500", "0", "1"], ["5", "-100", "400", "0", "0", "0"]],
    "SLN": [["1000", "100", "9"], ["1000", "100", "0"]], "SYD": [["1000", "100", "9", "1"], ["1000", "100", "9", "10"]],
    "ERROR.TYPE": [["#N/A"], ["#NULL!"], ["5"], ["E2"]], "ISBLANK": [["D1"], [""], ["B1"]], "ISERR": [["#N/A"], ["E2"]],
    "ISERROR": [["#N/A"], ["1"]], "ISLOGICAL": [["TRUE"], ["C1"], ["1"]], "ISNA": [["#N/A"], ["E2"]],
    "ISNONTEXT": [["D1"], ["B1"]], "ISNUMBER": [["A1"], ["B2"]], "ISREF": [["A1"], ["5"], ["A1:B2"]],
    "ISTEXT": [["B1"], ["D1"]], "N": [["TRUE"], ["\"7\""], ["A2"], ["E2"]], "TYPE": [["D1"], ["{1,2}"], ["#REF!"], ["B1"], ["C1"]],
    "ADDRESS": [["1", "1"], ["1", "1", "4"], ["2", "3", "1", "FALSE"], ["2", "3", "4", "FALSE"], ["0", "0", "4", "FALSE"],
                ["0", "1"], ["65537", "1"], ["1", "1", "1", "TRUE", "\"Sheet2\""], ["5", "28", "2"], ["5", "28", "3"]],
    "CHOOSE": [["2", "10", "20", "30"], ["0", "1", "2"], ["30", "1"], ["2", "A1", "A2"], ["1.9", "\"a\"", "\"b\""],
               ["{1,2}", "10", "20"]],
    "COLUMNS": [["A1:C10"], ["7"], ["{1,2,3}"], ["\"a\""]], "ROWS": [["A1:C10"], ["7"], ["{1;2;3}"], ["#N/A"]],
    "HLOOKUP": [["5", "G1:G6", "1", "FALSE"], ["\"abc\"", "B1:B6", "1", "FALSE"], ["2", "{1,2,3;4,5,6}", "2"],
                ["1", "A1:F2", "2", "FALSE"], ["4", "7", "1"]],
    "INDEX": [["A1:C3", "2", "2"], ["A1:C3", "4", "1"], ["A1:C3", "-1", "1"], ["7", "1", "1"], ["{1,2;3,4}", "2", "1"],
              ["A1:A6", "3"], ["{1,2;3,4}", "3", "1"]],
    "VLOOKUP": [["5", "G1:H6", "2"], ["5", "G1:H6", "2", "FALSE"], ["6", "G1:H6", "2", "TRUE"], ["0", "G1:H6", "2"],
                ["\"m\"", "I1:I6", "1"], ["\"K\"", "I1:I6", "1", "FALSE"], ["\"abc\"", "B1:B6", "1", "FALSE"],
                ["5", "G1:H6", "0"], ["5", "G1:H6", "3"], ["5", "G1:H6", "2", ""], ["3", "{1,\"a\";3,\"b\"}", "2"],
                ["TRUE", "C1:C6", "1"], ["10", "G1:H6", "2"], ["5", "7", "1"]],
}

# Functions whose value changes from one run to the next: not compared.
VOLATILE = {"RAND", "TODAY", "NOW"}
FUNCTIONS["TODAY"] = []
FUNCTIONS["NOW"] = []


def calls():
    out = []
    for name in sorted(FUNCTIONS):
        if name in VOLATILE:
            continue
        variants = FUNCTIONS[name]
        for args in variants:
            out.append("%s(%s)" % (name, ",".join(args)))
        if variants and variants[0]:
            base = variants[0]
            for i in range(len(base)):
                for kind in KINDS:
                    args = list(base)
                    args[i] = kind
                    out.append("%s(%s)" % (name, ",".join(args)))
    seen, unique = set(), []
    for f in out:
        if f not in seen:
            seen.add(f)
            unique.append(f)
    return unique


def cell_value(written):
    if written.startswith("s:"):
        return written[2:]
    if written.startswith("b:"):
        return written[2:] == "TRUE"
    if written.startswith("e:"):
        return written[2:]
    return float(written)


def encode(v):
    if v is None:
        return "blank"
    if isinstance(v, bool):
        return "b:" + ("TRUE" if v else "FALSE")
    if isinstance(v, (int, float)):
        return "n:" + repr(float(v))
    s = str(v)
    if s.startswith("#") and s in ("#N/A", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#NULL!"):
        return "e:" + s
    return "s:" + s.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


NS = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"


def read_column_z(path):
    """Row -> value of the cells in column Z of the first sheet, as stored."""
    with zipfile.ZipFile(path) as z:
        shared = []
        if "xl/sharedStrings.xml" in z.namelist():
            for si in ET.fromstring(z.read("xl/sharedStrings.xml")).iter(NS + "si"):
                shared.append("".join(t.text or "" for t in si.iter(NS + "t")))
        sheet = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))
    values = {}
    for c in sheet.iter(NS + "c"):
        ref = c.get("r")
        if not ref.startswith("Z") or not ref[1:].isdigit():
            continue
        kind = c.get("t", "n")
        v = c.find(NS + "v")
        text = v.text if v is not None and v.text is not None else None
        if kind == "s":
            value = shared[int(text)]
        elif kind == "str" or kind == "inlineStr":
            value = text if text is not None else "".join(t.text or "" for t in c.iter(NS + "t"))
        elif kind == "b":
            value = text == "1"
        elif kind == "e":
            value = text
        else:
            value = float(text) if text is not None else None
        if isinstance(value, str):  # control characters are stored as _xHHHH_
            value = re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), value)
        values[int(ref[1:])] = value
    return values


def main():
    formulas = calls()
    work = tempfile.mkdtemp(prefix="peer-")
    try:
        wb = openpyxl.Workbook()
        ws = wb.active
        for ref, written in GRID.items():
            c = ws[ref]
            c.value = cell_value(written)
            if written.startswith("e:"):
                c.data_type = "e"
        for i, f in enumerate(formulas):
            ws.cell(row=i + 1, column=26).value = "=" + f
        source = os.path.join(work, "in", "calls.xlsx")
        os.makedirs(os.path.dirname(source))
        wb.save(source)
        profile = os.path.join(work, "profile")
        user = os.path.join(profile, "user")
        os.makedirs(user)
        with open(os.path.join(user, "registrymodifications.xcu"), "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<oor:items xmlns:oor="http://openoffice.org/2001/registry" '
                    'xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">\n'
                    '<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" '
                    'oor:op="fuse"><value>0</value></prop></item>\n</oor:items>\n')
        outdir = os.path.join(work, "out")
        env = dict(os.environ, LANG="en_US.UTF-8", LC_ALL="en_US.UTF-8")
        subprocess.run(["/usr/bin/soffice", "--headless", "--norestore", "-env:UserInstallation=file://" + profile,
                        "--convert-to", "xlsx", "--outdir", outdir, source], check=True, env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
        values = read_column_z(os.path.join(outdir, "calls.xlsx"))
        with open(OUTPUT, "w", encoding="utf-8") as out:
            out.write("# Worksheet-function calls and the values LibreOffice computes for them; made by\n")
            out.write("# make_peer_values.py. Lines: cell<TAB>ref<TAB>value, then call<TAB>row<TAB>formula<TAB>result.\n")
            out.write("# Calls sit in column Z at the row given; values: n: number, s: text, b: boolean,\n")
            out.write("# e: error, blank: an empty result.\n")
            for ref in sorted(GRID):
                out.write("cell\t%s\t%s\n" % (ref, encode(cell_value(GRID[ref]))))
            for i, f in enumerate(formulas):
                v = values.get(i + 1)
                out.write("call\t%d\t%s\t%s\n" % (i + 1, f.replace("\t", "\\t"), encode(v)))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%d calls written to %s" % (len(formulas), OUTPUT))


if __name__ == "__main__":
    sys.exit(main())
