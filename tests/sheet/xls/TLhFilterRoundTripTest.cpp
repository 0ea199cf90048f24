// Workbooks loaded from files of other programs and saved again: unedited they
// keep their values for our reader, xlrd and LibreOffice; encrypted ones keep
// their password; after a row insert what is carried over follows its cells.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/cfb/SsrwLib.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/DocumentRoot.h"
#include "sheet/engine/RowColumnEdits.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/DependencyRecalcEngine.h"
#include "sheet/xls/TLhFilter.h"
#include "sheet/xls/XlSheetEditLog.h"
#include "tests/sheet/xls/TLhSaveTestSupport.h"
#include "tests/sheet/xls/BiffWalk.h"
#include "tests/support/OfficePeer.h"
#include "tests/sheet/xls/PythonPeer.h"
#include "tests/support/TempFolder.h"

using namespace VRN::TL_Engine;
using VRN::XlsFilter::TLhFilter;

using namespace savetest;

namespace {


void InstallFileOps() {
    if (!VRN::LMInstalledFileOperations()) LMInitializerFileOperation{};
}

std::string Text(const CWorkbook& wb, int32_t index) {
    const CsString* s = index >= 0 && index < wb.GetStringTable().GetCount() ? wb.GetStringTable().GetString(index) : nullptr;
    if (!s) return "<none>";
    return FileOps_PathToUtf8(lmstring(s->GetBuffer() ? s->GetBuffer() : u"", s->GetLength()));
}

// Every cell of every sheet: "sheet!row,col=type:value[ formula bytes]".
std::vector<std::string> Cells(Document& doc) {
    std::vector<std::string> out;
    CWorkbook& wb = *doc.wb;
    for (int i = 0; i < wb.GetSheetCount(); ++i) {
        ISpreadSheet* sheet = wb.GetSheet(i);
        const std::string name = Text(wb, -1) == "" ? "" : FileOps_PathToUtf8(
            lmstring(sheet->GetName().GetBuffer() ? sheet->GetName().GetBuffer() : u"", sheet->GetName().GetLength()));
        for (auto it = sheet->CellsBegin(); it != sheet->CellsEnd(); ++it) {
            const TCellData& c = it->second;
            std::ostringstream line;
            line.precision(17);
            line << name << "!" << c.Row() << "," << c.Column() << "=";
            switch (c.m_value.m_nType) {
                case kValueNumber: line << "n:" << c.m_value.m_dNumber; break;
                case kValueBoolean: line << "b:" << int(c.m_value.m_bBoolean); break;
                case kValueString: line << "s:" << Text(wb, c.m_value.m_nString); break;
                case kValueError: line << "e:" << c.m_value.m_nError; break;
                default: line << "-"; break;
            }
            if (c.m_nFormula >= 0 && c.m_nFormula < wb.GetFormulas().GetCount()) {
                line << " f:";
                for (uint8_t b : wb.GetFormulas().At(c.m_nFormula)->Tokens()) line << int(b) << ".";
            }
            out.push_back(line.str());
        }
    }
    return out;
}

// xlrd's values of every cell, or "ERROR ..." when it refuses the file.
// The compound file's entries as olefile lists them.
std::string OleEntries(const std::string& path) {
    return xlstest::RunPythonOn(
        "import sys\n"
        "try:\n    import olefile\nexcept ImportError:\n    sys.exit(0)\n"
        "o = olefile.OleFileIO(sys.argv[1])\n"
        "print(sorted('/'.join(e) for e in o.listdir(streams=True, storages=True)))\n",
        path);
}

}  // namespace

TEST(TLhFilterRoundTrip, FixturesSavedUneditedKeepTheirValues) {
    InstallFileOps();
    struct Case {
        const char* file;
        bool lookedAt;  // compared as LibreOffice shows it too
    };
    const Case cases[] = {
        {"fixtures/sheet/sheet_formatting.xls", true},
        {"fixtures/sheet/sheet_formulas.xls", true},
        {"fixtures/sheet/sheet_numfmt.xls", true},
        {"fixtures/sheet/sheet_charts_images.xls", true},
        {"fixtures/sheet/sheet_formatting.gnumeric.xls", true},
        {"fixtures/sheet/sheet_formulas.gnumeric.xls", false},
        {"fixtures/sheet/sheet_numfmt.gnumeric.xls", false},
        {"fixtures/sheet/sheet_formulas.xlt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TempFolder folder;
        const std::string output = folder / "saved.xls";
        Document before;
        ASSERT_EQ(Load(before, c.file), 0);
        ASSERT_EQ(SaveFrom(before, c.file, output), 0);
        Document after;
        ASSERT_EQ(Load(after, output), 0);
        EXPECT_EQ(Cells(before), Cells(after));

        if (biffwalk::Available()) {
            // Record sizes, strings, buckets, Index and DBCell positions as a
            // second reader finds them.
            const biffwalk::Walk walk = biffwalk::Run(output, true);
            EXPECT_TRUE(walk.ran);
            EXPECT_FALSE(walk.records.empty());
            EXPECT_FALSE(walk.indexes.empty());
            std::string errors;
            for (const std::string& e : walk.errors) errors += e + "\n";
            EXPECT_TRUE(walk.errors.empty()) << errors;
            for (const biffwalk::Record& r : walk.records) EXPECT_LE(r.length, 8224u) << r.number;
        }
        const std::string xlrdBefore = xlstest::XlrdCells(c.file);
        if (!xlrdBefore.empty() && xlrdBefore.rfind("ERROR", 0) != 0) EXPECT_EQ(xlrdBefore, xlstest::XlrdCells(output));
        EXPECT_EQ(OleEntries(c.file), OleEntries(output));
        if (c.lookedAt && officepeer::Available()) {
            // As LibreOffice shows the first sheet: the same for the saved file as
            // for the file it came from.
            const char* csvFilter = "csv:Text - txt - csv (StarCalc):44,34,76";
            const officepeer::Conversion original = officepeer::Convert(c.file, csvFilter);
            const officepeer::Conversion saved = officepeer::Convert(output, csvFilter);
            ASSERT_TRUE(original.produced) << original.log;
            ASSERT_TRUE(saved.produced) << saved.log;
            EXPECT_EQ(saved.text, original.text);
        }
    }
}

TEST(TLhFilterRoundTrip, EncryptedFixtureKeepsItsPasswordAndValues) {
    InstallFileOps();
    TempFolder folder;
    const std::string source = "fixtures/encrypted/enc_sheet_formulas.xls";
    const std::string output = folder / "saved.xls";
    Document before;
    ASSERT_EQ(Load(before, source, u"Lumora1"), 0);
    ASSERT_EQ(SaveFrom(before, source, output, u"Lumora1"), 0);
    Document refused;
    EXPECT_EQ(Load(refused, output), -46);
    Document after;
    ASSERT_EQ(Load(after, output, u"Lumora1"), 0);
    EXPECT_EQ(Cells(before), Cells(after));
}

namespace {

// Per sheet substream of a file's workbook stream: "NOTE r,c", "HLINK r1-r2",
// "DV r1-r2", "ANCHOR r1-r2" lines for what names cells, read with olefile.
std::string CellAddresses(const std::string& path) {
    return xlstest::RunPythonOn(
        "import sys, struct\n"
        "try:\n    import olefile\nexcept ImportError:\n    sys.exit(0)\n"
        "d = olefile.OleFileIO(sys.argv[1]).openstream('Workbook').read()\n"
        "p = 0; sheet = -2; depth = 0; drawing = b''; prev = 0\n"
        "def anchors(data):\n"
        "    q = 0\n"
        "    while q + 8 <= len(data):\n"
        "        vi, t, n = struct.unpack('<HHI', data[q:q+8])\n"
        "        if vi & 15 == 15: q += 8; continue\n"
        "        if t == 0xF010 and n >= 18:\n"
        "            c1, dx1, r1, dy1, c2, dx2, r2, dy2 = struct.unpack('<8H', data[q+10:q+26])\n"
        "            print(sheet, 'ANCHOR %d-%d %d-%d' % (r1, r2, c1, c2))\n"
        "        q += 8 + n\n"
        "while p + 4 <= len(d):\n"
        "    n, l = struct.unpack('<HH', d[p:p+4]); b = d[p+4:p+4+l]\n"
        "    if n == 0x0809:\n"
        "        if depth == 0 and drawing: anchors(drawing)\n"
        "        if depth == 0: sheet += 1; drawing = b''\n"
        "        depth += 1\n"
        "    if n == 0x000A: depth -= 1\n"
        "    if depth == 1 and (n == 0x00EC or (n == 0x003C and prev == 0x00EC)): drawing += b; n = 0x00EC\n"
        "    if depth == 1 and n == 0x001C: print(sheet, 'NOTE %d,%d' % struct.unpack('<HH', b[:4]))\n"
        "    if depth == 1 and n == 0x01B8: print(sheet, 'HLINK %d-%d %d-%d' % struct.unpack('<4H', b[:8]))\n"
        "    if depth == 1 and n == 0x01BE:\n"
        "        q = 4\n"
        "        for i in range(4):\n"
        "            cch, fl = struct.unpack('<HB', b[q:q+3]); q += 3 + cch * (2 if fl & 1 else 1)\n"
        "        for i in range(2):\n"
        "            q += 4 + struct.unpack('<H', b[q:q+2])[0]\n"
        "        cnt = struct.unpack('<H', b[q:q+2])[0]\n"
        "        for k in range(cnt): print(sheet, 'DV %d-%d %d-%d' % struct.unpack('<4H', b[q+2+8*k:q+10+8*k]))\n"
        "    prev = n\n"
        "    p += 4 + l\n"
        "if drawing: anchors(drawing)\n",
        path);
}

// Each line "S WHAT r1-r2 ..." of the source with its rows moved down by one,
// for the sheets in moved.
std::string RowsDown(const std::string& lines, const std::vector<int>& moved) {
    std::istringstream in(lines);
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        int sheet;
        std::string what, rows, rest;
        words >> sheet >> what >> rows;
        std::getline(words, rest);
        bool shift = false;
        for (int m : moved) shift = shift || m == sheet;
        if (shift) {
            if (what == "NOTE") {
                const size_t comma = rows.find(',');
                rows = std::to_string(std::stoi(rows.substr(0, comma)) + 1) + rows.substr(comma);
            } else {
                const size_t dash = rows.find('-');
                const int last = std::stoi(rows.substr(dash + 1));
                rows = std::to_string(std::stoi(rows.substr(0, dash)) + 1) + "-" +
                       std::to_string(last == 65535 ? last : last + 1);
            }
        }
        out << sheet << " " << what << " " << rows << rest << "\n";
    }
    return out.str();
}

}  // namespace

TEST(TLhFilterRoundTrip, CarriedOverAddressesFollowAnInsertedRow) {
    InstallFileOps();
    TempFolder folder;
    const std::string source = "fixtures/sheet/sheet_formatting.xls";
    const std::string output = folder / "moved.xls";
    Document doc;
    ASSERT_EQ(Load(doc, source), 0);
    doc.engine.Build(*doc.wb);
    std::vector<int> moved;
    for (const char16_t* name : {u"Misc", u"Validation", u"CondFormat"}) {
        const int index = doc.SheetNamed(name);
        ASSERT_GE(index, 0);
        moved.push_back(index);
        ISpreadSheet* sheet = doc.wb->GetSheet(index);
        TL_Operation_InsertRow op(0, 1, 0, sheet, &doc.engine);
        CellRangeCollectionPtr area(new CellRangeCollection);
        area->Add(AffectedRowArea(0, sheet));
        TL_EditContextPtr ctx(new TL_EditContext_InsertRow(sheet, 0, 1, area.get()));
        doc.dom.ExecuteOperation(op, ctx.get());
    }
    ASSERT_EQ(SaveFrom(doc, source, output), 0);

    const std::string before = CellAddresses(source);
    if (before.empty()) GTEST_SKIP() << "no olefile";
    ASSERT_NE(before.find("NOTE"), std::string::npos) << before;
    ASSERT_NE(before.find("HLINK"), std::string::npos) << before;
    ASSERT_NE(before.find("DV"), std::string::npos) << before;
    ASSERT_NE(before.find("ANCHOR"), std::string::npos) << before;
    EXPECT_EQ(CellAddresses(output), RowsDown(before, moved));

    // The moved cells are where the engine has them, the file opens elsewhere.
    Document after;
    ASSERT_EQ(Load(after, output), 0);
    EXPECT_EQ(Cells(doc), Cells(after));
    if (officepeer::Available()) {
        const officepeer::Conversion csv = officepeer::Convert(output, "csv:Text - txt - csv (StarCalc):44,34,76");
        EXPECT_TRUE(csv.produced) << csv.log;
    }
}
