#!/usr/bin/python3
# Makes tests/fixtures/sheet/sheet_views.gnumeric.xls: a workbook written with
# openpyxl, then converted to BIFF8 by gnumeric's ssconvert (LibreOffice's
# headless export drops frozen panes), with frozen rows, frozen columns, both,
# an active cell on each sheet, a hidden sheet and the third sheet active.
import os, shutil, subprocess, sys, tempfile
import openpyxl

def main(out_dir):
    work = tempfile.mkdtemp()
    wb = openpyxl.Workbook()
    layout = [("Rows", "A3", "B4"), ("Columns", "C1", "D2"), ("Both", "C4", "E10"), ("Hidden", None, "A1")]
    for i, (name, freeze, active) in enumerate(layout):
        ws = wb.active if i == 0 else wb.create_sheet()
        ws.title = name
        for r in range(1, 13):
            for c in range(1, 7):
                ws.cell(row=r, column=c, value=r * 10 + c)
        if freeze:
            ws.freeze_panes = freeze
        for view in ws.views.sheetView:
            for sel in view.selection:
                sel.activeCell = active
                sel.sqref = active
    wb["Hidden"].sheet_state = "hidden"
    wb.active = 2
    for ws in wb.worksheets:
        ws.sheet_view.tabSelected = ws.title == "Both"
    src = os.path.join(work, "sheet_views.xlsx")
    wb.save(src)
    out = os.path.join(work, "sheet_views.gnumeric.xls")
    subprocess.run(["ssconvert", "--export-type=Gnumeric_Excel:excel_biff8", src, out], check=True,
                   capture_output=True)
    shutil.copy(out, os.path.join(out_dir, "sheet_views.gnumeric.xls"))
    shutil.rmtree(work)

if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tests/fixtures/sheet")
