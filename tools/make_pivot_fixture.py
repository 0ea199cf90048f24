#!/usr/bin/python3
# Makes the pivot fixtures of tests/fixtures/sheet/: writes a small spreadsheet (.ods) with a
# data sheet and two pivot tables over it, and has headless LibreOffice compute the pivot
# output (a Basic routine in a private profile refreshes every pivot table) and save it as .xls.
#
#   /usr/bin/python3 tools/make_pivot_fixture.py plain OUT.xls     (sheet_pivot.xls)
#   /usr/bin/python3 tools/make_pivot_fixture.py options OUT.xls   (sheet_pivot_options.xls)
#
# plain: one row, one column and one data field; one row and one data field.
# options: two caches; a page field, two data fields with the data layout field on the columns,
# a hidden item and a sorted field; two row fields, the outer with two subtotals, the inner
# showing its top two items, a data field shown as a share of its column.
import os
import subprocess
import sys
import tempfile
import zipfile

ROWS = [
    ("North", "Apples", 120),
    ("North", "Pears", 80),
    ("South", "Apples", 95),
    ("South", "Plums", 40),
    ("East", "Pears", 60),
    ("East", "Apples", 70),
    ("North", "Plums", 25),
    ("South", "Pears", 55),
]

MANIFEST = """<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">
 <manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>
 <manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>
</manifest:manifest>
"""


def text_cell(value):
    return ('<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' % value)


def number_cell(value):
    return ('<table:table-cell office:value-type="float" office:value="%d"><text:p>%d</text:p>'
            '</table:table-cell>' % (value, value))


SOURCE = '<table:source-cell-range table:cell-range-address="Data.A1:Data.C%d"/>' % (len(ROWS) + 1)
# A pivot table with a page field leaves a second one over the same cache without output
# when refreshed; the options variant gives it a cache of its own (all rows but the last).
SHORT_SOURCE = '<table:source-cell-range table:cell-range-address="Data.A1:Data.C%d"/>' % len(ROWS)

PLAIN = """
    <table:data-pilot-table table:name="ByRegion" table:target-range-address="Pivot.A1:Pivot.F7"
      table:grand-total="both">
     %(source)s
     <table:data-pilot-field table:source-field-name="Region" table:orientation="row"/>
     <table:data-pilot-field table:source-field-name="Product" table:orientation="column"/>
     <table:data-pilot-field table:source-field-name="Amount" table:orientation="data" table:function="sum"/>
    </table:data-pilot-table>
    <table:data-pilot-table table:name="ByProduct" table:target-range-address="Pivot.A12:Pivot.B17"
      table:grand-total="column">
     %(source)s
     <table:data-pilot-field table:source-field-name="Product" table:orientation="row"/>
     <table:data-pilot-field table:source-field-name="Amount" table:orientation="data" table:function="count"/>
    </table:data-pilot-table>
""" % {"source": SOURCE}

OPTIONS = """
    <table:data-pilot-table table:name="Paged" table:target-range-address="Pivot.A1:Pivot.D9"
      table:grand-total="both">
     %(short)s
     <table:data-pilot-field table:source-field-name="Region" table:orientation="page" table:selected-page="North"/>
     <table:data-pilot-field table:source-field-name="Product" table:orientation="row">
      <table:data-pilot-level table:show-empty="false">
       <table:data-pilot-members>
        <table:data-pilot-member table:name="Plums" table:display="false" table:show-details="true"/>
       </table:data-pilot-members>
       <table:data-pilot-sort-info table:sort-mode="name" table:order="descending"/>
      </table:data-pilot-level>
     </table:data-pilot-field>
     <table:data-pilot-field table:source-field-name="Amount" table:orientation="data" table:function="sum"/>
     <table:data-pilot-field table:source-field-name="Amount" table:orientation="data" table:function="count"/>
     <table:data-pilot-field table:source-field-name="" table:is-data-layout-field="true" table:orientation="column"/>
    </table:data-pilot-table>
    <table:data-pilot-table table:name="Nested" table:target-range-address="Pivot.A14:Pivot.C30"
      table:grand-total="row">
     %(source)s
     <table:data-pilot-field table:source-field-name="Region" table:orientation="row">
      <table:data-pilot-level table:show-empty="false">
       <table:data-pilot-subtotals>
        <table:data-pilot-subtotal table:function="sum"/>
        <table:data-pilot-subtotal table:function="count"/>
       </table:data-pilot-subtotals>
      </table:data-pilot-level>
     </table:data-pilot-field>
     <table:data-pilot-field table:source-field-name="Product" table:orientation="row">
      <table:data-pilot-level table:show-empty="false">
       <table:data-pilot-display-info table:enabled="true" table:data-field="Amount"
         table:member-count="2" table:display-member-mode="from-top"/>
      </table:data-pilot-level>
     </table:data-pilot-field>
     <table:data-pilot-field table:source-field-name="Amount" table:orientation="data" table:function="sum">
      <table:data-pilot-field-reference table:field-name="Region" table:type="column-percentage"/>
     </table:data-pilot-field>
    </table:data-pilot-table>
""" % {"source": SOURCE, "short": SHORT_SOURCE}

VARIANTS = {"plain": PLAIN, "options": OPTIONS}


def content(tables):
    rows = ["<table:table-row>%s%s%s</table:table-row>"
            % (text_cell("Region"), text_cell("Product"), text_cell("Amount"))]
    for region, product, amount in ROWS:
        rows.append("<table:table-row>%s%s%s</table:table-row>"
                    % (text_cell(region), text_cell(product), number_cell(amount)))
    return """<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
  xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
  xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2">
 <office:body>
  <office:spreadsheet>
   <table:table table:name="Data">
    <table:table-column table:number-columns-repeated="3"/>
    %s
   </table:table>
   <table:table table:name="Pivot">
    <table:table-column/>
    <table:table-row><table:table-cell/></table:table-row>
   </table:table>
   <table:data-pilot-tables>%s   </table:data-pilot-tables>
  </office:spreadsheet>
 </office:body>
</office:document-content>
""" % ("\n    ".join(rows), tables)


# Loads the document hidden, refreshes every pivot table (an imported one keeps no output
# cells of its own) and stores it in the Excel 97-2003 format.
REFRESH_MODULE = """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE script:module PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "module.dtd">
<script:module xmlns:script="http://openoffice.org/2000/script" script:name="Module1" script:language="StarBasic">
Sub RefreshAndSave(sIn As String, sOut As String)
  Dim aLoad(0) As New com.sun.star.beans.PropertyValue
  aLoad(0).Name = &quot;Hidden&quot;
  aLoad(0).Value = True
  oDoc = StarDesktop.loadComponentFromURL(sIn, &quot;_blank&quot;, 0, aLoad())
  oSheets = oDoc.getSheets()
  For i = 0 To oSheets.getCount() - 1
    oTables = oSheets.getByIndex(i).getDataPilotTables()
    aNames = oTables.getElementNames()
    For j = 0 To UBound(aNames)
      oTables.getByName(aNames(j)).refresh()
    Next j
  Next i
  Dim aSave(0) As New com.sun.star.beans.PropertyValue
  aSave(0).Name = &quot;FilterName&quot;
  aSave(0).Value = &quot;MS Excel 97&quot;
  oDoc.storeToURL(sOut, aSave())
  oDoc.close(True)
End Sub
</script:module>
"""


def write_ods(path, tables):
    with zipfile.ZipFile(path, "w") as ods:
        # The mimetype entry comes first and is stored, as the format asks.
        ods.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet",
                     compress_type=zipfile.ZIP_STORED)
        ods.writestr("META-INF/manifest.xml", MANIFEST, compress_type=zipfile.ZIP_DEFLATED)
        ods.writestr("content.xml", content(tables), compress_type=zipfile.ZIP_DEFLATED)


def run_office(profile, *args):
    subprocess.run(["timeout", "120", "soffice", "--headless", "--norestore",
                    "-env:UserInstallation=file://" + profile] + list(args),
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in VARIANTS:
        sys.exit("usage: make_pivot_fixture.py plain|options OUT.xls")
    out = os.path.abspath(sys.argv[2])
    with tempfile.TemporaryDirectory() as work:
        ods = os.path.join(work, "pivot.ods")
        write_ods(ods, VARIANTS[sys.argv[1]])
        profile = os.path.join(work, "profile")
        # A first start lays out the profile; then its standard Basic module is replaced.
        run_office(profile, "--terminate_after_init")
        with open(os.path.join(profile, "user/basic/Standard/Module1.xba"), "w") as module:
            module.write(REFRESH_MODULE)
        run_office(profile, 'macro:///Standard.Module1.RefreshAndSave("file://%s","file://%s")' % (ods, out))
    if not os.path.exists(out):
        sys.exit("LibreOffice wrote no " + out)


if __name__ == "__main__":
    main()
