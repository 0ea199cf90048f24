// Groups the engine does not model carried from the source file into the saved
// one: read into their collections and written back through them, header and
// footer pictures as they stand, pivot tables with their caches and storage,
// and what an edited sheet keeps or leaves out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlPivotRecords.h"
#include "base/core/CsException.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/DocumentRoot.h"
#include "sheet/engine/RowColumnEdits.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/DependencyRecalcEngine.h"
#include "sheet/xls/TLhFilter.h"
#include "sheet/xls/XlBinaryReader.h"
#include "sheet/xls/XlSheetEditLog.h"
#include "tests/sheet/xls/TLhSaveTestSupport.h"
#include "tests/sheet/xls/BiffWalk.h"
#include "tests/sheet/xls/PythonPeer.h"
#include "tests/sheet/xls/XlsTestSupport.h"
#include "tests/support/CompoundFileCopy.h"
#include "tests/support/OfficePeer.h"
#include "tests/support/TempFolder.h"

using namespace VRN::TL_Engine;
using VRN::XlsFilter::TLhFilter;
using xlstest::Bytes;

using namespace savetest;

namespace {

struct Record {
    uint16_t number;
    std::vector<uint8_t> payload;
    bool operator==(const Record& o) const { return number == o.number && payload == o.payload; }
};

// The top-level substreams of a workbook stream, BOF to EOF, embedded charts
// left out.
std::vector<std::vector<Record>> Substreams(const std::vector<uint8_t>& d) {
    std::vector<std::vector<Record>> out;
    int depth = 0;
    for (size_t p = 0; p + 4 <= d.size();) {
        const uint16_t number = uint16_t(d[p] | d[p + 1] << 8);
        const size_t length = size_t(d[p + 2] | d[p + 3] << 8);
        const size_t end = std::min(d.size(), p + 4 + length);
        if (number == 0x0809 && depth++ == 0) out.emplace_back();
        if (depth == 1 && !out.empty())
            out.back().push_back(Record{number, std::vector<uint8_t>(d.begin() + long(p + 4), d.begin() + long(end))});
        if (number == 0x000A && depth > 0) --depth;
        p = end;
    }
    return out;
}

// The records of the carried groups in one substream, each line "group number
// payload-hex"; pivot caches and pivot tables are spans from their first record
// to the next record of another group.
std::vector<std::string> CarriedRecords(const std::vector<Record>& records) {
    static const std::map<uint16_t, const char*> single = {
        {0x00B8, "routing"},   {0x00B9, "routing"},  {0x01A9, "viewinfo"},   {0x0866, "hfpicture"},
        {0x0868, "feature"},   {0x00AE, "scenario"}, {0x00AF, "scenario"},   {0x009B, "filter"},
        {0x009D, "filter"},    {0x009E, "filter"},   {0x001C, "note"},       {0x00EF, "phonetic"},
        {0x01B0, "condition"}, {0x01B1, "condition"}, {0x01B8, "hyperlink"}, {0x0800, "hyperlink"},
        {0x01B2, "validation"}, {0x01BE, "validation"}};
    std::vector<std::string> out;
    const char* span = nullptr;
    for (const Record& r : records) {
        if (r.number == 0x00D5) span = "pivotcache";
        else if (r.number == 0x00B0) span = "pivottable";
        else if (r.number == 0x01AA) span = "customview";
        else if (span && (r.number == 0x0085 || r.number == 0x0160 || r.number == 0x023E || r.number == 0x0050 ||
                          r.number == 0x000A || r.number == 0x01A9))
            span = nullptr;
        const char* group = span;
        if (!group) {
            auto it = single.find(r.number);
            if (it == single.end()) continue;
            group = it->second;
        }
        std::ostringstream line;
        line << group << " " << std::hex << r.number << " ";
        for (uint8_t b : r.payload) line << (b < 16 ? "0" : "") << int(b);
        out.push_back(line.str());
        if (span && std::string(span) == "customview" && r.number == 0x01AB) span = nullptr;
    }
    return out;
}

std::vector<std::vector<std::string>> CarriedOf(const std::string& path) {
    std::vector<std::vector<std::string>> out;
    for (const auto& s : Substreams(xlstest::ReadCompoundStream(path))) out.push_back(CarriedRecords(s));
    return out;
}

size_t CountGroup(const std::vector<std::string>& lines, const std::string& group) {
    size_t n = 0;
    for (const std::string& l : lines) n += l.rfind(group + " ", 0) == 0;
    return n;
}

// The stream with extra records put in front of the EOF of substream k for
// each (k, records) given; the sheet positions of BoundSheet8, the Index
// records' positions and the ExtSST string positions follow.
std::vector<uint8_t> InsertBeforeEof(const std::vector<uint8_t>& d, const std::map<int, Bytes>& extra) {
    struct Insert {
        size_t at;
        const Bytes* bytes;
    };
    std::vector<Insert> inserts;
    int depth = 0, substream = -1;
    for (size_t p = 0; p + 4 <= d.size();) {
        const uint16_t number = uint16_t(d[p] | d[p + 1] << 8);
        const size_t length = size_t(d[p + 2] | d[p + 3] << 8);
        if (number == 0x0809 && depth++ == 0) ++substream;
        if (number == 0x000A && --depth == 0) {
            auto it = extra.find(substream);
            if (it != extra.end()) inserts.push_back(Insert{p, &it->second});
        }
        p += 4 + length;
    }
    auto moved = [&](uint32_t old) {
        uint32_t shift = 0;
        for (const Insert& i : inserts)
            if (i.at <= old) shift += uint32_t(i.bytes->b.size());
        return old + shift;
    };
    auto patch = [](std::vector<uint8_t>& s, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) s[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    auto read = [&](size_t at) { return uint32_t(d[at] | d[at + 1] << 8 | d[at + 2] << 16 | uint32_t(d[at + 3]) << 24); };
    std::vector<uint8_t> out;
    size_t next = 0;
    for (size_t p = 0; p + 4 <= d.size();) {
        const uint16_t number = uint16_t(d[p] | d[p + 1] << 8);
        const size_t length = size_t(d[p + 2] | d[p + 3] << 8);
        for (; next < inserts.size() && inserts[next].at == p; ++next)
            out.insert(out.end(), inserts[next].bytes->b.begin(), inserts[next].bytes->b.end());
        const size_t start = out.size();
        out.insert(out.end(), d.begin() + long(p), d.begin() + long(p + 4 + length));
        if (number == 0x0085 && length >= 4) patch(out, start + 4, moved(read(p + 4)));
        if (number == 0x020B && length >= 16) {
            patch(out, start + 4 + 12, moved(read(p + 4 + 12)));
            for (size_t k = 16; k + 4 <= length; k += 4) patch(out, start + 4 + k, moved(read(p + 4 + k)));
        }
        if (number == 0x00FF)
            for (size_t k = 2; k + 8 <= length; k += 8) patch(out, start + 4 + k, moved(read(p + 4 + k)));
        p += 4 + length;
    }
    return out;
}

// A header or footer picture record: its future-record header, the drawing
// flag (or the drawing group's) and an empty drawing container.
Bytes HeaderFooterPicture(bool group, uint8_t mark) {
    Bytes b;
    b.u16(0x0866).u16(0).u32(0).u32(0);
    b.u8(group ? 0x02 : 0x01).u8(0);
    b.u16(0x000F).u16(group ? 0xF000 : 0xF002).u32(8);
    b.u16(0x0000).u16(group ? 0xF006 : 0xF008).u32(0);
    b.u8(mark);
    return b;
}

const char* kPivot = "fixtures/sheet/sheet_pivot.xls";

std::string LibreCsv(const std::string& path) {
    const officepeer::Conversion csv = officepeer::Convert(path, "csv:Text - txt - csv (StarCalc):44,34,76");
    return csv.produced ? csv.text : "FAILED " + csv.log;
}

// The pivot tables LibreOffice finds in a file: their names and places as it
// writes them into a document of its own format.
std::string LibrePivotTables(const std::string& path) {
    TempFolder scratch;
    const officepeer::Conversion ods = officepeer::Convert(path, "ods", scratch);
    if (!ods.produced) return "FAILED " + ods.log;
    return xlstest::RunPythonOn(
        "import sys, re, zipfile\n"
        "x = zipfile.ZipFile(sys.argv[1]).read('content.xml').decode('utf-8')\n"
        "for m in re.finditer(r'<table:data-pilot-table [^>]*>', x):\n"
        "    t = m.group(0)\n"
        "    print(re.search(r'table:name=\"([^\"]*)\"', t).group(1),"
        " re.search(r'table:target-range-address=\"([^\"]*)\"', t).group(1))\n",
        ods.outputPath);
}

}  // namespace

// Every fixture saved unedited: each carried group's records, byte for byte,
// in the same order.
TEST(TLhFilterCarriedGroups, FixturesKeepTheirGroupsRecordForRecord) {
    std::vector<std::string> files = {"fixtures/sheet/sheet_formatting.xls",       "fixtures/sheet/sheet_formulas.xls",
                                      "fixtures/sheet/sheet_numfmt.xls",           "fixtures/sheet/sheet_charts_images.xls",
                                      "fixtures/sheet/sheet_formatting.gnumeric.xls", "fixtures/sheet/sheet_formulas.xlt"};
    files.push_back(kPivot);
    files.push_back("fixtures/sheet/sheet_pivot_options.xls");
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        TempFolder folder;
        const std::string output = folder / "saved.xls";
        Document doc;
        ASSERT_EQ(Load(doc, file), 0);
        ASSERT_EQ(SaveFrom(doc, file, output), 0);
        if (const char* keep = std::getenv("XLS_KEEP_SAVED")) cfbcopy::CopyCompoundFile(output, std::string(keep) + "/" + file.substr(file.rfind('/') + 1));
        const auto before = CarriedOf(file);
        const auto after = CarriedOf(output);
        ASSERT_EQ(before.size(), after.size());
        for (size_t i = 0; i < before.size(); ++i) {
            // Conditional formats: every rule comes through, in order; a format
            // announces the rules that follow it, and one whose rules another
            // writer left out (empty placeholder records) is not written.
            auto split = [](const std::vector<std::string>& lines, std::vector<std::string>& formats,
                            std::vector<std::string>& rules) {
                std::vector<std::string> rest;
                for (const std::string& l : lines) {
                    if (l.rfind("condition 1b0 ", 0) == 0) formats.push_back(l);
                    else if (l.rfind("condition 1b1 ", 0) == 0) rules.push_back(l);
                    else rest.push_back(l);
                }
                return rest;
            };
            std::vector<std::string> formatsBefore, formatsAfter, rulesBefore, rulesAfter;
            EXPECT_EQ(split(before[i], formatsBefore, rulesBefore), split(after[i], formatsAfter, rulesAfter))
                << "substream " << i;
            EXPECT_EQ(rulesAfter, rulesBefore) << "substream " << i;
            EXPECT_LE(formatsAfter.size(), formatsBefore.size());
            EXPECT_EQ(formatsAfter.empty(), rulesBefore.empty()) << "substream " << i;
        }
    }
}

// The pivot fixture unedited: both pivot tables and their cache with its
// storage come through for our reader, the second record reader and LibreOffice.
TEST(TLhFilterCarriedGroups, PivotTablesTheirCacheAndItsStorage) {
    TempFolder folder;
    const std::string output = folder / "pivot.xls";
    Document doc;
    ASSERT_EQ(Load(doc, kPivot), 0);
    ASSERT_EQ(SaveFrom(doc, kPivot, output), 0);

    const auto carried = CarriedOf(output);
    ASSERT_GE(carried.size(), 3u);
    EXPECT_EQ(CountGroup(carried[0], "pivotcache"), 3u);
    EXPECT_EQ(CountGroup(carried[2], "pivottable"), CountGroup(CarriedOf(kPivot)[2], "pivottable"));

    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(output, u""), 0);
    XlPivotInfoTable caches;
    reader.ReadPivotInfos(&caches);
    EXPECT_EQ(caches.PivotInfoCount(), 1u);
    reader.SelectSubstream(1);
    int tables = 0;
    for (;;) {
        XlPivotTable table;
        reader.ReadPivotTable(&table);
        if (table.Count() == 0) break;
        ++tables;
    }
    EXPECT_EQ(tables, 2);
    reader.Close();

    // The cache's records stay in their storage beside the workbook stream, as
    // every other entry of the source: olefile lists the same entries with the
    // same content.
    const std::string entries =
        "import sys, hashlib\ntry:\n    import olefile\nexcept ImportError:\n    sys.exit(0)\n"
        "o = olefile.OleFileIO(sys.argv[1])\n"
        "for e in sorted(o.listdir(streams=True, storages=True)):\n"
        "    n = '/'.join(e)\n"
        "    if n == 'Workbook': continue\n"
        "    t = o.get_type(n)\n"
        "    print(n, hashlib.sha1(o.openstream(n).read()).hexdigest() if t == olefile.STGTY_STREAM else 'storage')\n";
    const std::string listed = xlstest::RunPythonOn(entries, kPivot);
    if (!listed.empty()) {
        EXPECT_NE(listed.find("_SX_DB_CUR/0001 "), std::string::npos) << listed;
        EXPECT_EQ(xlstest::RunPythonOn(entries, output), listed);
    }

    if (biffwalk::Available()) {
        const biffwalk::Walk walk = biffwalk::Run(output, true);
        EXPECT_TRUE(walk.ran);
        std::string errors;
        for (const std::string& e : walk.errors) errors += e + "\n";
        EXPECT_TRUE(walk.errors.empty()) << errors;
    }
    if (officepeer::Available()) {
        EXPECT_EQ(LibreCsv(output), LibreCsv(kPivot));
        EXPECT_EQ(LibrePivotTables(output), LibrePivotTables(kPivot));
        EXPECT_NE(LibrePivotTables(output).find("ByProduct"), std::string::npos);
    }
    const std::string xlrd = xlstest::XlrdCells(kPivot);
    if (!xlrd.empty()) {
        EXPECT_EQ(xlstest::XlrdCells(output), xlrd);
    }
}

// A row inserted on the pivot tables' sheet: they name cells of the source, so
// that sheet goes without them; the cache list stays whole for the tables of
// other sheets, and the file still opens elsewhere.
TEST(TLhFilterCarriedGroups, AnEditedSheetLeavesItsPivotTablesOut) {
    TempFolder folder;
    const std::string output = folder / "edited.xls";
    Document doc;
    ASSERT_EQ(Load(doc, kPivot), 0);
    doc.InsertRow(1, 0);
    ASSERT_EQ(SaveFrom(doc, kPivot, output), 0);
    const auto carried = CarriedOf(output);
    ASSERT_GE(carried.size(), 3u);
    EXPECT_EQ(CountGroup(carried[2], "pivottable"), 0u);
    EXPECT_EQ(CarriedOf(kPivot)[0], carried[0]);
    Document again;
    EXPECT_EQ(Load(again, output), 0);
    if (officepeer::Available()) {
        EXPECT_EQ(LibreCsv(output).rfind("FAILED", 0), std::string::npos);
        EXPECT_EQ(LibrePivotTables(output), "");
    }
    const std::string xlrd = xlstest::XlrdCells(output);
    EXPECT_EQ(xlrd.rfind("ERROR", 0), std::string::npos) << xlrd;
}

// Header and footer pictures put into a copy of a fixture, the workbook's and
// a sheet's: both saved as they stand, at their place in the record order.
TEST(TLhFilterCarriedGroups, HeaderAndFooterPicturesAreCarried) {
    TempFolder folder;
    const std::string fixture = "fixtures/sheet/sheet_formatting.xls";
    const std::string source = folder / "pictures.xls";
    std::map<int, Bytes> extra;
    extra[0].record(0x0866, HeaderFooterPicture(true, 0xA1));
    extra[1].record(0x0866, HeaderFooterPicture(false, 0xB1)).record(0x0866, HeaderFooterPicture(false, 0xB2));
    const std::vector<uint8_t> stream = InsertBeforeEof(xlstest::ReadCompoundStream(fixture), extra);
    ASSERT_EQ(cfbcopy::CopyCompoundFile(fixture, source, {{"Workbook", stream}}), 1u);

    const std::string output = folder / "saved.xls";
    Document doc;
    ASSERT_EQ(Load(doc, source), 0);
    ASSERT_EQ(SaveFrom(doc, source, output), 0);
    const auto written = Substreams(xlstest::ReadCompoundStream(output));
    ASSERT_GE(written.size(), 2u);
    auto positions = [](const std::vector<Record>& records, uint16_t number) {
        std::vector<size_t> at;
        for (size_t i = 0; i < records.size(); ++i)
            if (records[i].number == number) at.push_back(i);
        return at;
    };
    const auto globals = positions(written[0], 0x0866);
    ASSERT_EQ(globals.size(), 1u);
    EXPECT_EQ(written[0][globals[0]].payload, HeaderFooterPicture(true, 0xA1).b);
    // Before the drawing group and the shared strings.
    const auto strings = positions(written[0], 0x00FC);
    ASSERT_FALSE(strings.empty());
    EXPECT_LT(globals[0], strings[0]);
    for (size_t group : positions(written[0], 0x00EB)) EXPECT_LT(globals[0], group);

    const auto sheet = positions(written[1], 0x0866);
    ASSERT_EQ(sheet.size(), 2u);
    EXPECT_EQ(written[1][sheet[0]].payload, HeaderFooterPicture(false, 0xB1).b);
    EXPECT_EQ(written[1][sheet[1]].payload, HeaderFooterPicture(false, 0xB2).b);
    EXPECT_EQ(sheet[1], sheet[0] + 1);
    // After the cells and the drawings, before the sheet's windows.
    for (size_t row : positions(written[1], 0x0208)) EXPECT_LT(row, sheet[0]);
    for (size_t drawing : positions(written[1], 0x00EC)) EXPECT_LT(drawing, sheet[0]);
    const auto window = positions(written[1], 0x023E);
    ASSERT_FALSE(window.empty());
    EXPECT_LT(sheet[1], window[0]);

    if (officepeer::Available()) {
        EXPECT_EQ(LibreCsv(output), LibreCsv(fixture));
    }
    const std::string xlrd = xlstest::XlrdCells(fixture);
    if (!xlrd.empty()) {
        EXPECT_EQ(xlstest::XlrdCells(output), xlrd);
    }
}
