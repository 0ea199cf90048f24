#!/usr/bin/python3
# Computes the expected values of the formula peer table with LibreOffice: the
# formulas are written into a workbook with openpyxl (with the input cells the
# test sets up), LibreOffice recalculates it headless while converting it to
# xlsx, and the values are read back. Writes formula_peer_values.txt beside this
# script: formula<TAB>kind<TAB>value, numbers to 15 significant digits.
# Usage: /usr/bin/python3 make_formula_peer.py   (needs soffice on PATH)
import os
import subprocess
import sys
import tempfile

import openpyxl

HERE = os.path.dirname(os.path.abspath(__file__))

# Input cells, as the test sets them up: sheet1 and the sheet Data.
INPUTS = {
    "A1": 1, "A2": 2, "A3": "text", "C1": "2", "C2": "3", "D1": True,
    **{"B%d" % r: r * 10 for r in range(1, 11)},
}
DATA_INPUTS = {"A1": 100, "B2": 7}

FORMULAS = [
    "=1+2*3", "=(1+2)*3", "=2^3^2", "=-2^2", "=2^-1", "=0^0", "=10%*50", "=50%%", "=-5%",
    "=1/0", "=0/0", "=(-8)^(1/3)", "=0^-1", "=1E308*10*0", "=7-2-1", "=64/4/2",
    "=TRUE+TRUE", "=-TRUE", "=TRUE*5", "=A1+A2", "=A1-A2*B3", "=A3&A1", "=\"x\"&1/4", "=\"x\"&TRUE",
    "=\"a\"+1", "=-A3", "=A9+0", "=A9&\"z\"", "=\"\"&1.5",
    "=1<2", "=2<=2", "=\"abc\"=\"ABC\"", "=\"a\"<\"B\"", "=\"b\">\"A\"", "=1<\"a\"", "=\"a\">1", "=TRUE=1",
    "=TRUE>1", "=A9=0", "=A9=\"\"", "=1=1<>FALSE", "=D1=TRUE",
    "=#N/A+1/0", "=1+1/0", "=#DIV/0!", "=#VALUE!&\"x\"",
    "=SUM(1,2)+3", "=SUM(A1:A3)", "=SUM(B1:B3 B2:B5)", "=SUM(B1:B10)/10", "=SUM(A:A)", "=SUM(1:2)",
    "=Data!A1*2", "=SUM(Data!A1:B2)", "=IF(TRUE,1,1/0)", "=IF(A1>0,\"pos\",\"neg\")", "=IF(FALSE,1)",
    "=IF(A2=2,A1+1,A1-1)", "=AVERAGE(B1:B10)", "=MAX(B1:B10)-MIN(B1:B10)", "=ROUND(2.5,0)", "=ROUND(-2.5,0)",
    "=ROUND(1234.5678,-2)", "=ABS(-3)*2^2", "=MOD(-7,3)", "=INT(-3.7)", "=LEN(\"abc\"&A1)", "=2*(3+(4-1))^2",
    "=0.1+0.2", "=1/3", "=123456789012", "=-0.5", "=1E-20", "=1.5E+300*2", "=3-2-1=0",
    "=CHOOSE(2,\"one\",\"two\")", "=NOT(A1=1)", "=AND(A1,D1)", "=OR(A9,FALSE)", "=B1:B10*2",
    "=SUM(Data!A1:B2 Data!B1:B3)", "=Data!A1:B2 Data!B2", "=Data!A1 Data!A1:B1", "=SUM(Data!A1:A2 Data!B1:B2)",
    "=SUM(A1:A2 B1:B2)", "=LOWER(\"ÀÉÎ Ünïcødé\")", "=UPPER(\"àéî ünïcødé\")", "=PROPER(\"élan ÉCOLE\")",
]


def main():
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Sheet1"
    data = wb.create_sheet("Data")
    for cell, value in INPUTS.items():
        ws[cell] = value
    for cell, value in DATA_INPUTS.items():
        data[cell] = value
    # Formulas in column H from row 5, so that B1:B10*2 meets B5.
    for i, f in enumerate(FORMULAS):
        ws.cell(row=5 + i, column=8, value=f)
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "in.xlsx")
        out = os.path.join(tmp, "out")
        wb.save(src)
        subprocess.run(["soffice", "--headless", "--calc", "--convert-to", "xlsx", "--outdir", out, src],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        values = openpyxl.load_workbook(os.path.join(out, "in.xlsx"), data_only=True).active
        lines = []
        for i, f in enumerate(FORMULAS):
            v = values.cell(row=5 + i, column=8).value
            if isinstance(v, bool):
                kind, text = "bool", "TRUE" if v else "FALSE"
            elif isinstance(v, (int, float)):
                kind, text = "number", "%.15g" % v
            elif v is None:
                kind, text = "empty", ""
            elif isinstance(v, str) and v.startswith("#"):
                kind, text = "error", v
            else:
                kind, text = "text", v
            lines.append("%s\t%s\t%s" % (f, kind, text))
    with open(os.path.join(HERE, "formula_peer_values.txt"), "w", encoding="utf-8") as fh:
        fh.write("# formula\tkind\tvalue, computed by LibreOffice with make_formula_peer.py\n")
        fh.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    sys.exit(main())
