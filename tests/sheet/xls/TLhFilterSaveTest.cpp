// Saving workbooks as .xls: new workbooks read back by our reader and by other
// programs, sources carried over, encrypted sources written back encrypted, and
// saves that fail before the output is touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlColumns.h"
#include "RXF_Excel/src/XlObjectModel/XlRef.h"
#include "RXF_Excel/src/XlObjectModel/XlProtection.h"
#include "RXF_Excel/src/XlObjectModel/XlRows.h"
#include "base/cfb/SsrwLib.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/NewWorkbook.h"
#include "sheet/engine/Workbook.h"
#include "sheet/xls/TLhFilter.h"
#include "sheet/xls/XlBinaryReader.h"
#include "sheet/xls/XlBinaryWriter.h"
#include "sheet/xls/XlSheetEditLog.h"
#include "tests/sheet/xls/PythonPeer.h"
#include "tests/sheet/xls/XlsTestSupport.h"
#include "tests/support/OfficePeer.h"
#include "tests/support/TempFolder.h"

using namespace VRN::TL_Engine;
using VRN::XlsFilter::TLhFilter;

namespace {

void InstallFileOps() {
    if (!VRN::LMInstalledFileOperations()) LMInitializerFileOperation{};
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Book {
    VRN::TL_App::WorkbookStrings strings;
    std::unique_ptr<CWorkbook> wb{CreateWorkbook(&strings, nullptr)};
    ISpreadSheet& sheet(int i = 0) { return *wb->GetSheet(i); }
    void Number(int row, int col, double v, int sheetIndex = 0) {
        TCellData c(row, col);
        c.m_value = TCellValue::Number(v);
        sheet(sheetIndex).SetCell(c);
    }
    void Text(int row, int col, const char16_t* text, int sheetIndex = 0) {
        TCellData c(row, col);
        c.m_value = TCellValue::String(wb->GetStringTable().AddString(new CsString(text)));
        sheet(sheetIndex).SetCell(c);
    }
    void Value(int row, int col, const TCellValue& v) {
        TCellData c(row, col);
        c.m_value = v;
        sheet().SetCell(c);
    }
};

// Saves through the filter into path; source (a path) opened for reading when given.
void Save(TLhFilter& filter, CWorkbook& wb, const std::string& path, const std::string& source = "") {
    void* out = FileOps_fopen(path.c_str(), "w+");
    ASSERT_NE(out, nullptr);
    void* in = source.empty() ? nullptr : FileOps_fopen(source.c_str(), "r");
    struct Close {
        void* a;
        void* b;
        ~Close() {
            if (a) FileOps_fclose(a);
            if (b) FileOps_fclose(b);
        }
    } close{out, in};
    if (in)
        filter.SaveWithSource(out, in, wb, nullptr);
    else
        filter.Save(out, wb, nullptr);
}

// Every cell of one sheet as our reader sees it: "row,col" -> "kind:value".
std::map<std::string, std::string> ReadCells(XlBinaryReader& reader, int sheet) {
    std::map<std::string, std::string> cells;
    XlStringTable strings;
    reader.ReadStringTable(&strings);
    reader.SelectSubstream(sheet);
    while (reader.HasRowBlock()) {
        XlRowBlock block;
        reader.ReadRowBlock(&block);
        for (uint32_t r = 0; r < block.RowCount(); ++r) {
            XlCellRow* row = block.Row(r);
            for (uint32_t c = 0; c < row->CellCount(); ++c) {
                const XlCell* cell = row->Cell(c);
                std::ostringstream value;
                switch (cell->Kind()) {
                    case XlCellKind::Number: value << "n:" << cell->Number(); break;
                    case XlCellKind::Boolean: value << "b:" << int(cell->Boolean()); break;
                    case XlCellKind::Error: value << "e:" << cell->ErrorCode(); break;
                    case XlCellKind::Blank: value << "blank"; break;
                    case XlCellKind::String: {
                        const XlString* s = cell->String();
                        std::u16string text = s->SstIndex() >= 0 ? strings.Get(uint32_t(s->SstIndex()))->ToU16() : s->ToU16();
                        value << "s:";
                        for (char16_t u : text) {
                            if (u < 0x80) value << char(u);
                            else value << "\\u" << std::hex << int(u) << std::dec;
                        }
                        break;
                    }
                    default: value << "?" << cell->Kind(); break;
                }
                cells[std::to_string(cell->row) + "," + std::to_string(cell->column)] = value.str();
            }
        }
    }
    return cells;
}

}  // namespace

TEST(TLhFilterSave, NewWorkbookReadsBack) {
    InstallFileOps();
    TempFolder folder;
    Book b;
    b.Number(0, 0, 42.5);
    b.Text(0, 1, u"hello");
    b.Text(1, 0, u"gr\u00FC\u00DF \u65E5\u672C");
    b.Value(1, 1, TCellValue::Boolean(true));
    b.Value(2, 0, TCellValue::Error(kCellErrDivZero));
    b.Number(40, 3, -7);
    b.wb->InsertSheet(CsString("Second"), 1);
    b.Number(0, 0, 1, 1);
    b.sheet().GetMergedRegions().Add(TCellRange(4, 0, 5, 1));
    b.sheet().GetMergedRegions().Add(TCellRange(7, 0, 7, 16383));    // a whole row
    const std::string path = folder / "new.xls";
    TLhFilter filter;
    Save(filter, *b.wb, path);

    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(path, u""), 0);
    ASSERT_EQ(reader.SheetCount(), 2u);
    const auto cells = ReadCells(reader, 0);
    EXPECT_EQ(cells.at("0,0"), "n:42.5");
    EXPECT_EQ(cells.at("0,1"), "s:hello");
    EXPECT_EQ(cells.at("1,0"), "s:gr\\ufc\\udf \\u65e5\\u672c");
    EXPECT_EQ(cells.at("1,1"), "b:1");
    EXPECT_EQ(cells.at("2,0"), "e:7");
    EXPECT_EQ(cells.at("40,3"), "n:-7");
    EXPECT_EQ(cells.size(), 6u);
    EXPECT_EQ(ReadCells(reader, 1).at("0,0"), "n:1");
    reader.SelectSubstream(0);
    XlMergeTable merges;
    reader.ReadMergeTable(&merges);
    ASSERT_EQ(merges.RefCount(), 2u);
    std::vector<std::string> ranges;
    for (uint32_t i = 0; i < merges.RefCount(); ++i) {
        const XlRef* r = merges.GetRef(i);
        ranges.push_back(std::to_string(r->firstRow) + "-" + std::to_string(r->lastRow) + "," +
                         std::to_string(r->firstColumn) + "-" + std::to_string(r->lastColumn));
    }
    std::sort(ranges.begin(), ranges.end());
    EXPECT_EQ(ranges, (std::vector<std::string>{"4-5,0-1", "7-7,0-255"}));
    reader.Close();

    if (access("/usr/bin/ssconvert", X_OK) == 0) {
        const std::string csv = folder / "gnumeric.csv";
        const std::string command = "/usr/bin/ssconvert '" + path + "' '" + csv + "' >'" + folder / "log" + "' 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(folder / "log");
        const std::string text = ReadFile(csv);
        EXPECT_EQ(text.substr(0, text.find('\n')), "42.5,hello,,") << text;
        EXPECT_NE(text.find("TRUE"), std::string::npos) << text;
    }

    const std::string xlrd = xlstest::XlrdCells(path);
    if (!xlrd.empty()) {
        EXPECT_EQ(xlrd,
                  "Sheet1!0,0=2:42.5\nSheet1!0,1=1:'hello'\nSheet1!1,0=1:'gr\u00fc\u00df \u65e5\u672c'\n"
                  "Sheet1!1,1=4:1\nSheet1!2,0=5:7\nSheet1!40,3=2:-7.0\nSecond!0,0=2:1.0\n");
    }
    if (officepeer::Available()) {
        const officepeer::Conversion csv = officepeer::Convert(path, "csv:Text - txt - csv (StarCalc):44,34,76");
        ASSERT_TRUE(csv.produced) << csv.log;
        EXPECT_EQ(csv.text.substr(0, csv.text.find('\n')), "42.5,hello,,");
        // A plain boolean cell shows as 1 there unless its format is a boolean one.
        const bool boolean = csv.text.find("gr\xC3\xBC\xC3\x9F \xE6\x97\xA5\xE6\x9C\xAC,TRUE") != std::string::npos ||
                             csv.text.find("gr\xC3\xBC\xC3\x9F \xE6\x97\xA5\xE6\x9C\xAC,1,") != std::string::npos;
        EXPECT_TRUE(boolean) << csv.text;
        EXPECT_NE(csv.text.find("#DIV/0!"), std::string::npos) << csv.text;
    }
}

namespace {

struct EncryptedCase {
    const char* file;
    const char16_t* password;
};

// The records of a workbook stream, one list per substream (BOF to EOF).
using Records = std::vector<std::pair<uint16_t, std::string>>;
std::vector<Records> Substreams(const std::string& path) {
    std::vector<Records> out;
    void* file = FileOps_fopen(path.c_str(), "rb");
    if (!file) return out;
    std::string bytes;
    {
        SsrwOORootStorage root;
        root.Open(file, SSRW_READ);
        std::unique_ptr<SsrwOOStorageStream> stream(root.OpenStream(u"Workbook"));
        std::unique_ptr<SsrwOOStatInfo> stat(stream->GetStat());
        bytes.resize(stat->GetSize());
        uint32_t n = uint32_t(bytes.size());
        stream->Read(bytes.data(), n);
        stream->Close(true);
        root.Close(true);
    }
    FileOps_fclose(file);
    size_t pos = 0;
    while (pos + 4 <= bytes.size()) {
        const uint16_t number = uint16_t(uint8_t(bytes[pos]) | uint8_t(bytes[pos + 1]) << 8);
        const size_t length = size_t(uint8_t(bytes[pos + 2]) | uint8_t(bytes[pos + 3]) << 8);
        if (number == 0x0809) out.emplace_back();
        if (!out.empty()) out.back().emplace_back(number, bytes.substr(pos + 4, length));
        pos += 4 + length;
    }
    return out;
}

std::string Decrypted(const std::string& path, const char16_t* password) {
    return xlstest::DecryptedXlrdCells(path, FileOps_PathToUtf8(lmstring(password)));
}

void SaveOverWith(const std::string& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

}  // namespace

TEST(TLhFilterSave, EncryptedSourceIsWrittenBackWithItsPassword) {
    InstallFileOps();
    const EncryptedCase cases[] = {
        {"fixtures/encrypted/enc_sheet_formulas.xls", u"Lumora1"},
        {"fixtures/encrypted/enc_capi_sheet_formulas.xls", u"Lumora1"},
        {"fixtures/encrypted/enc_xor_sheet_formulas.xls", u"Lumora1"},
        {"fixtures/encrypted/enc_sheet_formulas_unicodepw.xls", u"p\u00E4ssw\u00F6rd\u20AC"},
    };
    for (const EncryptedCase& c : cases) {
        SCOPED_TRACE(c.file);
        TempFolder folder;
        Book b;
        b.Number(3, 2, 2.25);
        b.Text(0, 0, u"secret text");
        TLhFilter filter;
        filter.SetPassword(lmstring(c.password));
        const std::string path = folder / "enc.xls";
        Save(filter, *b.wb, path, c.file);

        XlBinaryReader closed;
        EXPECT_EQ(closed.Open(path, u""), XlBinaryReader::kNoPassword);
        closed.Close();
        XlBinaryReader wrong;
        EXPECT_EQ(wrong.Open(path, u"Lumora2"), XlBinaryReader::kWrongPassword);
        wrong.Close();
        XlBinaryReader reader;
        ASSERT_EQ(reader.Open(path, c.password), 0);
        const auto cells = ReadCells(reader, 0);
        EXPECT_EQ(cells.at("3,2"), "n:2.25");
        EXPECT_EQ(cells.at("0,0"), "s:secret text");
        reader.Close();

        // The method is the source's, the salt a new one; the text is not in clear.
        const auto source = Substreams(c.file);
        const auto written = Substreams(path);
        ASSERT_FALSE(source.empty());
        ASSERT_FALSE(written.empty());
        ASSERT_GE(written[0].size(), 2u);
        EXPECT_EQ(written[0][1].first, 0x002F);
        const std::string& before = source[0][1].second;
        const std::string& after = written[0][1].second;
        ASSERT_EQ(before.size() >= 6 ? before.substr(0, 4) : before, after.substr(0, 4));
        if (before[0] == 1) EXPECT_NE(before, after);
        EXPECT_EQ(ReadFile(path).find("secret text"), std::string::npos);

        // An independent decryptor opens it with the password, and xlrd reads
        // what comes out.
        const std::string peer = Decrypted(path, c.password);
        if (!peer.empty()) {
            EXPECT_NE(peer.find("Sheet1!3,2=2:2.25"), std::string::npos) << peer;
            EXPECT_NE(peer.find("Sheet1!0,0=1:'secret text'"), std::string::npos) << peer;
        }
    }
}

TEST(TLhFilterSave, SourceThatCannotBeOpenedFailsBeforeTheOutputIsTouched) {
    InstallFileOps();
    TempFolder folder;
    const std::string output = folder / "old.xls";
    const std::string garbage = folder / "garbage.xls";
    SaveOverWith(garbage, std::string(1000, 'x'));
    struct Case {
        std::string source;
        const char16_t* password;
        int32_t code;  // 0: any failure
    };
    const Case cases[] = {
        {"fixtures/encrypted/enc_sheet_formulas.xls", u"not it", -46},
        {"fixtures/encrypted/enc_sheet_formulas.xls", u"", -46},
        {garbage, u"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        SaveOverWith(output, "the old file");
        Book b;
        b.Number(0, 0, 1);
        TLhFilter filter;
        filter.SetPassword(lmstring(c.password));
        void* out = FileOps_fopen(output.c_str(), "r+");
        void* in = FileOps_fopen(c.source.c_str(), "r");
        ASSERT_TRUE(out && in);
        int32_t code = 12345;
        try {
            filter.SaveWithSource(out, in, *b.wb, nullptr);
        } catch (const CsException& e) {
            code = e.code;
        }
        FileOps_fclose(out);
        FileOps_fclose(in);
        EXPECT_NE(code, 12345);
        if (c.code != 0) EXPECT_EQ(code, c.code);
        EXPECT_EQ(ReadFile(output), "the old file");
    }
}

TEST(TLhFilterSave, WorkbookProtectionIsCarriedOver) {
    InstallFileOps();
    TempFolder folder;
    const std::string source = folder / "protected.xls";
    {
        XlBinaryWriter writer;
        writer.Create(source);
        XlDocumentProtection protection;
        protection.structureProtected = true;
        protection.windowsProtected = true;
        protection.verifier = 0xCC3D;
        writer.WriteDocumentProtection(&protection);
        writer.Close();
    }
    Book b;
    b.Number(0, 0, 1);
    TLhFilter filter;
    const std::string path = folder / "out.xls";
    Save(filter, *b.wb, path, source);
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(path, u""), 0);
    EXPECT_TRUE(reader.DocumentProtection().structureProtected);
    EXPECT_TRUE(reader.DocumentProtection().windowsProtected);
    EXPECT_EQ(reader.DocumentProtection().verifier, 0xCC3D);
}

TEST(TLhFilterSave, ChartAndMacroSheetsAreCopiedRecordForRecord) {
    InstallFileOps();
    TempFolder folder;
    const std::string source = folder / "kinds.xls";
    {
        XlBinaryWriter writer;
        writer.Create(source);
        XlSheetInfoTable sheets;
        const char* names[] = {"Work", "Macro", "Chart"};
        const int32_t types[] = {0, 1, 2};
        for (int i = 0; i < 3; ++i) {
            auto* sheet = new XlBoundSheet();
            auto* name = new XlString();
            name->SetAnsiText(names[i]);
            sheet->SetName(name);
            sheet->sheetType = types[i];
            sheets.Add(sheet);
        }
        writer.WriteSheetInfoTable(&sheets);
        XlSheetInfo work;
        writer.WriteSheetInfo(&work, -1);
        XlCalculationProperties calculation;
        writer.WriteCalculationProperties(&calculation);
        XlSheetInfo macro;
        macro.substreamType = 0x0040;
        writer.WriteSheetInfo(&macro, 1);
        XlRowBlock block;
        auto* row = new XlCellRow();
        row->CreateProperties();
        row->Properties()->defined = 1;
        row->Properties()->row = 2;
        auto* cell = new XlCell();
        cell->row = 2;
        cell->column = 1;
        cell->xf = 15;
        cell->SetNumber(99);
        row->AddCell(cell);
        block.AddRow(row);
        writer.WriteRowBlock(&block);
        XlSheetInfo chart;
        chart.substreamType = 0x0020;
        writer.WriteSheetInfo(&chart, -1);
        writer.Close();
    }
    Book b;
    b.wb->InsertSheet(CsString("Macro"), 1);
    b.wb->InsertSheet(CsString("Chart"), 2);
    b.wb->SnapshotFileOrder();
    b.Number(5, 5, 3);
    TLhFilter filter;
    const std::string path = folder / "out.xls";
    Save(filter, *b.wb, path, source);

    const auto before = Substreams(source);
    const auto after = Substreams(path);
    ASSERT_EQ(before.size(), 4u);
    ASSERT_EQ(after.size(), 4u);
    auto withoutIndex = [](Records r) {
        r.erase(std::remove_if(r.begin(), r.end(), [](const auto& x) { return x.first == 0x020B; }), r.end());
        return r;
    };
    auto show = [](const Records& r) {
        std::ostringstream o;
        for (const auto& x : r) {
            o << std::hex << x.first << ":";
            for (unsigned char ch : x.second) o << int(ch) << ".";
            o << std::dec << " ";
        }
        return o.str();
    };
    EXPECT_TRUE(withoutIndex(before[2]) == withoutIndex(after[2])) << show(before[2]) << "\n" << show(after[2]);
    EXPECT_TRUE(before[3] == after[3]) << show(before[3]) << "\n" << show(after[3]);
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(path, u""), 0);
    ASSERT_EQ(reader.SheetCount(), 3u);
    EXPECT_EQ(reader.SheetType(1), 1);
    EXPECT_EQ(reader.SheetType(2), 2);
    EXPECT_EQ(ReadCells(reader, 1).at("2,1"), "n:99");
    EXPECT_EQ(ReadCells(reader, 0).at("5,5"), "n:3");
}

namespace {

// Records every value; throws the cancellation code once stopAt is reached.
class Progress : public VRN::TL_Engine::iTLhFilter::iTLhFilterProgress {
public:
    explicit Progress(int stopAt = -1) : m_stopAt(stopAt) {}
    void SetProgress(unsigned percent) override {
        values.push_back(int(percent));
        if (m_stopAt >= 0 && int(percent) >= m_stopAt) throw CsException(0);
    }
    void SetStatusMessage(const CsString&) override {}
    std::vector<int> values;

private:
    int m_stopAt;
};

}  // namespace

TEST(TLhFilterSave, ProgressAndCancellation) {
    InstallFileOps();
    TempFolder folder;
    Book b;
    b.wb->InsertSheet(CsString("Two"), 1);
    b.wb->InsertSheet(CsString("Three"), 2);
    const std::string path = folder / "progress.xls";
    {
        TLhFilter filter;
        Progress progress;
        void* out = FileOps_fopen(path.c_str(), "w+");
        filter.Save(out, *b.wb, &progress);
        FileOps_fclose(out);
        EXPECT_EQ(progress.values, (std::vector<int>{0, 5, 10, 15, 20, 25, 30, 35, 40, 60, 80, 100, 100}));
    }
    // Cancelled half way: the output is left as it was.
    std::ofstream(path, std::ios::binary) << "before";
    TLhFilter filter;
    Progress progress(60);
    void* out = FileOps_fopen(path.c_str(), "r+");
    int32_t code = 12345;
    try {
        filter.Save(out, *b.wb, &progress);
    } catch (const CsException& e) {
        code = e.code;
    }
    FileOps_fclose(out);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadFile(path), "before");
}

TEST(TLhFilterSave, OtherEntriesOfTheSourceAreKept) {
    InstallFileOps();
    TempFolder folder;
    const std::string source = folder / "macros.xls";
    {
        XlBinaryWriter writer;
        writer.Create(source);
        std::unique_ptr<SsrwOOStorage> vba(writer.GetRootStorage()->CreateStorage(u"_VBA_PROJECT_CUR"));
        const char payload[] = "module bytes";
        uint32_t n = sizeof payload;
        vba->PutStream(u"PROJECT", payload, n);
        vba->Close(false);
        writer.Close();
    }
    Book b;
    b.Number(0, 0, 5);
    TLhFilter filter;
    const std::string path = folder / "out.xls";
    Save(filter, *b.wb, path, source);
    void* file = FileOps_fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    SsrwOORootStorage root;
    root.Open(file, SSRW_READ);
    ASSERT_TRUE(root.Contains(u"_VBA_PROJECT_CUR"));
    std::unique_ptr<SsrwOOStorage> vba(root.OpenStorage(u"_VBA_PROJECT_CUR"));
    std::unique_ptr<SsrwOOStorageStream> stream(vba->OpenStream(u"PROJECT"));
    char read[32] = {};
    uint32_t n = 13;
    stream->Read(read, n);
    EXPECT_STREQ(read, "module bytes");
    stream->Close(true);
    vba->Close(true);
    root.Close(true);
    FileOps_fclose(file);
}

namespace {

using xlstest::Bytes;

// The selection of the first custom view of GroupsSource.
Bytes ViewSelection() { return Bytes().u8(0).u16(0).u16(0).u16(0).u16(1).u16(0).u16(0).u8(0).u8(0); }

// A workbook of one sheet with hand-made groups of every kind the engine does
// not model: in the globals a routing slip with two recipients, a pivot cache
// and two custom view windows; in the sheet a protected range, scenarios, two
// custom views (one with a selection of its own) and the phonetic settings.
void WriteGroupsSource(const std::string& source) {
    Bytes route = Bytes().u16(2).u16(0).u16(0).u16(0x0003);
    for (int i = 0; i < 6; ++i) route.u16(0);
    route.u32(0);
    Bytes window;
    window.u32(0).u32(0);
    for (int i = 0; i < 16; ++i) window.u8(uint8_t(i + 1));
    window.u32(10).u32(20).u32(300).u32(200).u16(600).u16(0).u16(0).u16(0).u16(0);
    window.u16(1).u8(0).str8("V");
    Bytes globals;
    globals.record(0x0809, xlstest::Biff8Bof());
    globals.record(0x00B8, route);
    globals.record(0x00B9, Bytes().u16(1).u32(0).u8(0).str8("a"));
    globals.record(0x00B9, Bytes().u16(1).u32(0).u8(0).str8("b"));
    globals.record(0x00D5, Bytes().u16(1));
    globals.record(0x00E3, Bytes().u16(1));
    globals.record(0x01A9, window).record(0x01A9, window);
    const size_t boundSheet = globals.b.size() + 4;
    globals.record(0x0085, Bytes().u32(0).u8(0).u8(0).u8(1).u8(0).str8("S"));
    globals.record(0x000A, Bytes());
    Bytes feature = Bytes().u32(0x0868).u32(0).u32(0).u32(2).u16(0).u8(0).u16(2).u32(0).u16(0);
    feature.u16(1).u16(4).u16(0).u16(2).u16(10).u16(12).u16(3).u16(3);
    feature.u32(1).u32(0xCBEB).u16(5).u8(0).str8("Range").u32(0xAABBCCDD);
    const Bytes manager = Bytes().u16(2).u16(1).u16(0xFFFF).u16(1).u16(4).u16(4).u16(1).u16(1);
    const Bytes scenario = Bytes()
                               .u16(2).u8(1).u8(0).u8(4).u8(2).u8(3)
                               .u8(0).str8("Best")
                               .u16(3).u8(0).str8("Bob")
                               .u16(2).u8(0).str8("ok")
                               .u16(1).u16(1).u16(2).u16(1)
                               .u16(2).u8(0).str8("10").u16(1).u8(0).str8("5")
                               .u16(0).u16(9);
    Bytes begin;
    for (int i = 0; i < 16; ++i) begin.u8(uint8_t(i + 1));
    begin.u32(1).u32(100).u32(64).u32(3).u32(0).u16(0).u16(0).u16(0).u16(0);
    begin.u32(0).u32(0).u32(0).u32(0).u16(0).u16(0);
    const Bytes inView = ViewSelection();
    Bytes sheet;
    sheet.record(0x0809, xlstest::Biff8Bof(0x0010));
    sheet.record(0x0868, feature);
    sheet.record(0x00AE, manager);
    sheet.record(0x00AF, scenario);
    sheet.record(0x023E, Bytes().u16(0x06B6).u16(0).u16(0).u32(64).u16(0).u16(0).u32(0));
    sheet.record(0x01AA, begin);
    sheet.record(0x001D, inView);
    sheet.record(0x01AB, Bytes().u16(1));
    sheet.record(0x01AA, begin);
    sheet.record(0x01AB, Bytes().u16(0));
    sheet.record(0x00EF, Bytes().u16(3).u16(0x0031).u16(1).u16(2).u16(4).u16(1).u16(5));
    sheet.record(0x000A, Bytes());
    std::vector<uint8_t> stream = globals.b;
    const uint32_t at = uint32_t(stream.size());
    for (int i = 0; i < 4; ++i) stream[boundSheet + size_t(i)] = uint8_t(at >> (8 * i));
    stream.insert(stream.end(), sheet.b.begin(), sheet.b.end());
    xlstest::WriteCompoundFile(source, stream);
}

const std::initializer_list<uint16_t> kCarriedGlobals = {0x00B8, 0x00B9, 0x00D5, 0x00E3, 0x01A9};
const std::initializer_list<uint16_t> kCarriedSheet = {0x0868, 0x00AE, 0x00AF, 0x01AA, 0x01AB, 0x00EF};

Records Only(const Records& r, std::initializer_list<uint16_t> numbers) {
    Records out;
    for (const auto& x : r)
        if (std::find(numbers.begin(), numbers.end(), x.first) != numbers.end()) out.push_back(x);
    return out;
}

}  // namespace

// The groups read into their collections and written back: each record as the
// source holds it.
TEST(TLhFilterSave, CarriedGroupsAreWrittenAsTheSourceHoldsThem) {
    InstallFileOps();
    TempFolder folder;
    const std::string source = folder / "groups.xls";
    WriteGroupsSource(source);
    Book b;
    b.wb->SnapshotFileOrder();
    b.Number(0, 0, 1);
    TLhFilter filter;
    const std::string path = folder / "out.xls";
    Save(filter, *b.wb, path, source);
    const auto before = Substreams(source);
    const auto written = Substreams(path);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(Only(written[0], kCarriedGlobals), Only(before[0], kCarriedGlobals));
    EXPECT_EQ(Only(written[0], kCarriedGlobals).size(), 7u);
    EXPECT_EQ(Only(written[1], kCarriedSheet), Only(before[1], kCarriedSheet));
    EXPECT_EQ(Only(written[1], kCarriedSheet).size(), 8u);
    // The view's own selection stays inside it.
    const Records views = Only(written[1], {0x01AA, 0x001D, 0x01AB});
    ASSERT_GE(views.size(), 3u);
    EXPECT_EQ(views[0].first, 0x01AA);
    const Bytes selection = ViewSelection();
    EXPECT_EQ(views[1], std::make_pair(uint16_t(0x001D), std::string(selection.b.begin(), selection.b.end())));
    EXPECT_EQ(views[2].first, 0x01AB);
}

// A row inserted since loading: the sheet's groups that name source cells and
// cannot be moved are left out rather than put on other cells; the workbook's
// groups stay.
TEST(TLhFilterSave, AnEditedSheetLeavesWhatCannotMoveOut) {
    InstallFileOps();
    TempFolder folder;
    const std::string source = folder / "groups.xls";
    WriteGroupsSource(source);
    Book b;
    b.wb->SnapshotFileOrder();
    b.Number(0, 0, 1);
    VRN::XlsFilter::XlSheetEditLog::Ensure(b.sheet()).Insert(true, 0, 1);
    TLhFilter filter;
    const std::string path = folder / "out.xls";
    Save(filter, *b.wb, path, source);
    const auto before = Substreams(source);
    const auto written = Substreams(path);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(Only(written[0], kCarriedGlobals), Only(before[0], kCarriedGlobals));
    EXPECT_TRUE(Only(written[1], kCarriedSheet).empty());
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(path, u""), 0);
    EXPECT_EQ(ReadCells(reader, 0).at("0,0"), "n:1");
}

TEST(TLhFilterSave, DamagedSourcesFailCleanly) {
    InstallFileOps();
    TempFolder folder;
    std::vector<std::string> sources = {"fixtures/malformed/bad_cfb_truncated.xls",
                                        "fixtures/malformed/wrong_ext_csv_named.xls",
                                        "fixtures/malformed/wrong_ext_xls_named.xlsx"};
    // Cut and scribbled copies of a real workbook.
    const std::string whole = ReadFile("fixtures/sheet/sheet_formatting.xls");
    ASSERT_FALSE(whole.empty());
    for (size_t cut : {whole.size() / 4, whole.size() / 2, whole.size() * 9 / 10}) {
        const std::string path = folder / ("cut" + std::to_string(cut) + ".xls");
        SaveOverWith(path, whole.substr(0, cut));
        sources.push_back(path);
    }
    for (size_t at : {size_t(1024), size_t(2048), whole.size() / 3, whole.size() / 2}) {
        std::string scribbled = whole;
        for (size_t i = at; i < at + 64 && i < scribbled.size(); ++i) scribbled[i] = char(scribbled[i] ^ 0x5A);
        const std::string path = folder / ("scribbled" + std::to_string(at) + ".xls");
        SaveOverWith(path, scribbled);
        sources.push_back(path);
    }
    const std::string output = folder / "old.xls";
    for (const std::string& source : sources) {
        SCOPED_TRACE(source);
        SaveOverWith(output, "the old file");
        Book b;
        b.Number(0, 0, 1);
        b.wb->SnapshotFileOrder();
        TLhFilter filter;
        void* out = FileOps_fopen(output.c_str(), "r+");
        void* in = FileOps_fopen(source.c_str(), "r");
        ASSERT_TRUE(out && in);
        bool failed = false;
        try {
            filter.SaveWithSource(out, in, *b.wb, nullptr);
        } catch (const CsException&) {
            failed = true;
        }
        FileOps_fclose(out);
        FileOps_fclose(in);
        if (failed) {
            EXPECT_EQ(ReadFile(output), "the old file");
        } else {
            XlBinaryReader reader;
            EXPECT_EQ(reader.Open(output, u""), 0);
        }
    }
}

// A custom view cut short by the end of its sheet (no end record) is not
// written: it would carry the records after it into the view.
TEST(TLhFilterSave, AnUnfinishedCustomViewIsLeftOut) {
    InstallFileOps();
    TempFolder folder;
    const std::string source = folder / "cut.xls";
    Bytes begin;
    for (int i = 0; i < 16; ++i) begin.u8(uint8_t(i + 1));
    begin.u32(1).u32(100).u32(64).u32(3).u32(0).u16(0).u16(0).u16(0).u16(0);
    begin.u32(0).u32(0).u32(0).u32(0).u16(0).u16(0);
    Bytes globals;
    globals.record(0x0809, xlstest::Biff8Bof());
    const size_t boundSheet = globals.b.size() + 4;
    globals.record(0x0085, Bytes().u32(0).u8(0).u8(0).u8(1).u8(0).str8("S"));
    globals.record(0x000A, Bytes());
    Bytes sheet;
    sheet.record(0x0809, xlstest::Biff8Bof(0x0010));
    sheet.record(0x023E, Bytes().u16(0x06B6).u16(0).u16(0).u32(64).u16(0).u16(0).u32(0));
    sheet.record(0x01AA, begin);
    sheet.record(0x001D, ViewSelection());
    sheet.record(0x000A, Bytes());
    std::vector<uint8_t> stream = globals.b;
    const uint32_t at = uint32_t(stream.size());
    for (int i = 0; i < 4; ++i) stream[boundSheet + size_t(i)] = uint8_t(at >> (8 * i));
    stream.insert(stream.end(), sheet.b.begin(), sheet.b.end());
    xlstest::WriteCompoundFile(source, stream);

    Book b;
    b.wb->SnapshotFileOrder();
    b.Number(0, 0, 1);
    TLhFilter filter;
    const std::string path = folder / "out.xls";
    Save(filter, *b.wb, path, source);
    const auto written = Substreams(path);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_TRUE(Only(written[1], {0x01AA, 0x01AB}).empty());
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(path, u""), 0);
    EXPECT_EQ(ReadCells(reader, 0).at("0,0"), "n:1");
}
