#!/usr/bin/python3
# Lists every distinct formula of the LibreOffice-written workbooks among the
# test fixtures, with each workbook's sheets and defined names, for the formula
# text round-trip test. Run from tests/:
#   sheet/formula/data/make_fixture_formulas.py > sheet/formula/data/fixture_formulas.txt
# Lines: "book<TAB>file", "sheets<TAB>name<TAB>name...", "name<TAB>name<TAB>formula",
# then "formula<TAB>text" for each formula.
import sys
import openpyxl

BOOKS = ["sheet_formulas.xlsx", "sheet_formatting.xlsx", "sheet_large.xlsx", "sheet_numfmt.xlsx"]


def formulas(wb):
    found = set()
    for ws in wb.worksheets:
        for row in ws.iter_rows():
            for c in row:
                v = c.value
                if isinstance(v, str) and v.startswith("="):
                    found.add(v)
                elif v is not None and not isinstance(v, (str, int, float, bool)) and hasattr(v, "text"):
                    found.add(v.text)  # the anchor of an array formula
    return sorted(found)


def main():
    out = sys.stdout
    for book in BOOKS:
        wb = openpyxl.load_workbook("fixtures/sheet/" + book)
        out.write("book\t%s\n" % book)
        out.write("sheets\t%s\n" % "\t".join(wb.sheetnames))
        for d in wb.defined_names.definedName:
            out.write("name\t%s\t=%s\n" % (d.name, d.attr_text))
        for f in formulas(wb):
            out.write("formula\t%s\n" % f)


if __name__ == "__main__":
    main()
