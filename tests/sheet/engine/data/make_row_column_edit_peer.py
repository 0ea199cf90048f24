#!/usr/bin/python3
# Records what LibreOffice makes of formulas when rows or columns are inserted or
# deleted: each case's formula is typed into a new sheet by a Basic macro run
# headless, the edit is made, and the formula text of the cell where it ended up
# is read back. Writes row_column_edit_peer.txt beside this script:
# cell;formula;edit;first;count;new cell;LibreOffice's formula.
# Usage: /usr/bin/python3 make_row_column_edit_peer.py   (needs soffice on PATH)
import os
import shutil
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# cell;formula;edit (rows+ rows- cols+ cols-);first index;count;cell afterwards
CASES = """\
B10;=A5;rows+;2;2;B12
B10;=SUM(A1:A8);rows+;2;2;B12
B10;=$A$5;rows+;2;2;B12
A1;=A5;rows+;4;1;A1
A10;=SUM(A2:A5);rows+;4;1;A11
A10;=SUM(A2:A5);rows+;5;1;A11
A10;=SUM(A2:A5);rows+;1;3;A13
D20;=A1+A$1;rows+;0;1;D21
B1;=A3;rows-;2;1;B1
B1;=A6+SUM(A1:A8);rows-;2;1;B1
B1;=SUM(A3:A4);rows-;2;2;B1
B1;=SUM(A3:A6);rows-;3;2;B1
B9;=A1+A8;rows-;2;3;B6
A2;=C1+D1;cols+;1;2;A2
A2;=SUM(B1:D1);cols+;2;1;A2
A2;=E1;cols-;4;1;A2
A2;=SUM(B1:D1);cols-;2;1;A2
F2;=A1+E1;cols-;1;2;D2
A1;=B1:C1;cols-;1;1;A1
"""

MACRO = """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE script:module PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "module.dtd">
<script:module xmlns:script="http://openoffice.org/2000/script" script:name="Module1" script:language="StarBasic">
Sub Main
  Dim args(0) As New com.sun.star.beans.PropertyValue
  args(0).Name = &quot;Hidden&quot;
  args(0).Value = True
  Open &quot;{cases}&quot; For Input As #1
  Open &quot;{results}&quot; For Output As #2
  Do While Not EOF(1)
    Line Input #1, s
    If Len(s) &gt; 0 Then
      p = Split(s, &quot;;&quot;)
      doc = StarDesktop.loadComponentFromURL(&quot;private:factory/scalc&quot;, &quot;_blank&quot;, 0, args)
      sh = doc.Sheets.getByIndex(0)
      sh.getCellRangeByName(p(0)).setFormula(p(1))
      If p(2) = &quot;rows+&quot; Then sh.Rows.insertByIndex(CLng(p(3)), CLng(p(4)))
      If p(2) = &quot;rows-&quot; Then sh.Rows.removeByIndex(CLng(p(3)), CLng(p(4)))
      If p(2) = &quot;cols+&quot; Then sh.Columns.insertByIndex(CLng(p(3)), CLng(p(4)))
      If p(2) = &quot;cols-&quot; Then sh.Columns.removeByIndex(CLng(p(3)), CLng(p(4)))
      Print #2, s &amp; &quot;;&quot; &amp; sh.getCellRangeByName(p(5)).getFormula()
      doc.close(True)
    End If
  Loop
  Close #1
  Close #2
  StarDesktop.terminate()
End Sub
</script:module>
"""


def main():
    work = tempfile.mkdtemp()
    try:
        profile = os.path.join(work, "profile")
        run = ["soffice", "--headless", "-env:UserInstallation=file://" + profile]
        # A first start makes the profile with its Standard macro library.
        seed = os.path.join(work, "seed.txt")
        with open(seed, "w") as f:
            f.write("a\n")
        subprocess.run(run + ["--convert-to", "csv", seed, "--outdir", work], check=True, timeout=180,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        cases = os.path.join(work, "cases.txt")
        results = os.path.join(work, "results.txt")
        with open(cases, "w") as f:
            f.write(CASES)
        with open(os.path.join(profile, "user/basic/Standard/Module1.xba"), "w") as f:
            f.write(MACRO.format(cases=cases, results=results))
        subprocess.run(run + ["vnd.sun.star.script:Standard.Module1.Main?language=Basic&location=application"],
                       check=True, timeout=300, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        version = subprocess.run(["soffice", "--version"], capture_output=True, text=True).stdout.strip()
        with open(results) as f:
            lines = [l.rstrip("\r\n") for l in f if l.strip()]
        with open(os.path.join(HERE, "row_column_edit_peer.txt"), "w") as out:
            out.write("# cell;formula;edit;first;count;cell afterwards;formula afterwards, by " + version + "\n")
            out.write("# recorded with make_row_column_edit_peer.py\n")
            for l in lines:
                out.write(l + "\n")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
