// Saving over a source file: a source that is both encrypted and reserved for
// writing keeps both, sheets moved, inserted or deleted since loading keep what
// was carried over for them, and a save that does not reach the file leaves the
// edits of the loaded workbook for the next one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlProtection.h"
#include "base/core/CsException.h"
#include "base/crypto/PasswordVerifier.h"
#include "common/LM_FileOperations/LM_FaultFileOperations.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "sheet/app/TallyraDocument.h"
#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/DocumentRoot.h"
#include "sheet/engine/NewWorkbook.h"
#include "sheet/engine/RowColumnEdits.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/DependencyRecalcEngine.h"
#include "sheet/xls/TLhFilter.h"
#include "sheet/xls/XlBinaryReader.h"
#include "sheet/xls/XlBinaryWriter.h"
#include "sheet/xls/XlSaveEncryption.h"
#include "sheet/xls/XlSheetEditLog.h"
#include "tests/sheet/xls/TLhSaveTestSupport.h"
#include "tests/sheet/xls/PythonPeer.h"
#include "tests/sheet/xls/XlsTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace VRN::TL_Engine;
using VRN::XlsFilter::TLhFilter;

using namespace savetest;

namespace {

constexpr uint16_t kBof = 0x0809;
constexpr uint16_t kEof = 0x000A;
constexpr uint16_t kFilePass = 0x002F;
constexpr uint16_t kWriteProtect = 0x0086;
constexpr uint16_t kFileSharing = 0x005B;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t U32(const std::vector<uint8_t>& d, size_t at) {
    return uint32_t(d[at] | d[at + 1] << 8 | d[at + 2] << 16 | uint32_t(d[at + 3]) << 24);
}

// The records of a workbook stream as (number, offset of the header).
std::vector<std::pair<uint16_t, size_t>> RecordList(const std::vector<uint8_t>& d) {
    std::vector<std::pair<uint16_t, size_t>> out;
    for (size_t p = 0; p + 4 <= d.size();) {
        out.emplace_back(uint16_t(d[p] | d[p + 1] << 8), p);
        p += 4 + size_t(d[p + 2] | d[p + 3] << 8);
    }
    return out;
}

// The stream with bytes put in at offset (a record boundary); the sheet
// positions of BoundSheet8, the Index records' positions and the ExtSST string
// positions behind it follow.
std::vector<uint8_t> InsertAt(const std::vector<uint8_t>& d, size_t at, const std::vector<uint8_t>& bytes) {
    auto moved = [&](uint32_t old) { return old >= at ? old + uint32_t(bytes.size()) : old; };
    auto patch = [](std::vector<uint8_t>& s, size_t where, uint32_t v) {
        for (int i = 0; i < 4; ++i) s[where + size_t(i)] = uint8_t(v >> (8 * i));
    };
    std::vector<uint8_t> out;
    for (size_t p = 0; p + 4 <= d.size();) {
        const uint16_t number = uint16_t(d[p] | d[p + 1] << 8);
        const size_t length = size_t(d[p + 2] | d[p + 3] << 8);
        if (p == at) out.insert(out.end(), bytes.begin(), bytes.end());
        const size_t start = out.size();
        out.insert(out.end(), d.begin() + long(p), d.begin() + long(p + 4 + length));
        if (number == 0x0085 && length >= 4) patch(out, start + 4, moved(U32(d, p + 4)));
        if (number == 0x020B && length >= 16) {
            patch(out, start + 4 + 12, moved(U32(d, p + 4 + 12)));
            for (size_t k = 16; k + 4 <= length; k += 4) patch(out, start + 4 + k, moved(U32(d, p + 4 + k)));
        }
        if (number == 0x00FF)
            for (size_t k = 2; k + 8 <= length; k += 8) patch(out, start + 4 + k, moved(U32(d, p + 4 + k)));
        p += 4 + length;
    }
    return out;
}

// Whether password is the password to modify of the file opened with open.
bool CheckWritePassword(const std::string& path, const char16_t* open, const char16_t* password) {
    void* file = FileOps_fopen(path.c_str(), "rb");
    if (!file) return false;
    TLhFilter filter;
    filter.SetPassword(lmstring(open));
    const bool ok = filter.CheckWritePassword(file, lmstring(password));
    FileOps_fclose(file);
    return ok;
}

// A workbook reserved for writing with password "modify" and then encrypted
// with password "open" by the RC4 method, its records in the order the format
// gives them: BOF, WriteProtect, FilePass, then the rest. Its first sheet holds
// 7 at A1 and 8 at B2.
void WriteReservedEncryptedSource(const std::string& path, TempFolder& scratch) {
    const std::string reserved = scratch / "reserved.xls";
    {
        XlBinaryWriter writer;
        writer.Create(reserved);
        XlFileProtection protection;
        protection.writeProtected = true;
        protection.verifier = uint16_t(ComputePasswordVerifier(lmstring(u"modify")));
        writer.WriteFileProtection(&protection);
        writer.Close();
    }
    // The cells go in through a save over that file, which carries the
    // reservation over.
    const std::string withCells = scratch / "cells.xls";
    {
        Document doc;
        ASSERT_EQ(Load(doc, reserved), 0);
        doc.Number(0, 0, 0, 7);
        doc.Number(0, 1, 1, 8);
        ASSERT_EQ(SaveFrom(*doc.wb, reserved, withCells), 0);
    }
    std::vector<uint8_t> stream = xlstest::ReadCompoundStream(withCells);
    auto records = RecordList(stream);
    ASSERT_GE(records.size(), 3u);
    ASSERT_EQ(records[0].first, kBof);
    ASSERT_EQ(records[1].first, kWriteProtect);
    // The FilePass goes in after the BOF, where the encryptor wants it, then
    // trades places with the WriteProtect in front of it: neither has bytes that
    // are encrypted, and no record behind them moves.
    std::vector<uint8_t> template_(2 + 4 + 48, 0);
    template_[0] = 1;
    template_[2] = 1;
    template_[4] = 1;
    VRN::XlsFilter::XlStreamEncryption encryption(template_, u"open");
    const std::vector<uint8_t>& pass = encryption.FilePass();
    xlstest::Bytes record;
    record.record(kFilePass, pass);
    stream = InsertAt(stream, records[1].second, record.b);
    encryption.EncryptStream(stream);
    const size_t writeProtect = records[1].second + record.b.size();
    ASSERT_EQ(stream[writeProtect], kWriteProtect & 0xFF);
    std::rotate(stream.begin() + long(records[1].second), stream.begin() + long(writeProtect),
                stream.begin() + long(writeProtect + 4));
    xlstest::WriteCompoundFile(path, stream);
}

}  // namespace

// Reserved for writing and encrypted: the saved file keeps both, the
// reservation's record ahead of the encryption's as the source has them.
TEST(TLhSaveAudit, AReservedEncryptedSourceStaysReservedAndEncrypted) {
    xlstest::InstallDefaultFileOps();
    TempFolder folder;
    const std::string source = folder / "source.xls";
    WriteReservedEncryptedSource(source, folder);
    if (HasFatalFailure()) return;
    {
        // The source as other programs and our reader see it.
        const std::string peer = xlstest::DecryptedXlrdCells(source, "open");
        if (!peer.empty()) EXPECT_EQ(peer, "Sheet1!0,0=2:7.0\nSheet1!1,1=2:8.0\n");
        XlBinaryReader reader;
        ASSERT_EQ(reader.Open(source, u"open"), 0);
        EXPECT_TRUE(reader.FileProtection().writeProtected);
    }

    Document doc;
    ASSERT_EQ(Load(doc, source, u"open"), 0);
    doc.Number(0, 2, 0, 1234.5);
    const std::string output = folder / "saved.xls";
    ASSERT_EQ(SaveFrom(*doc.wb, source, output, u"open"), 0);

    XlBinaryReader closed;
    EXPECT_EQ(closed.Open(output, u""), XlBinaryReader::kNoPassword);
    closed.Close();
    XlBinaryReader wrong;
    EXPECT_EQ(wrong.Open(output, u"modify"), XlBinaryReader::kWrongPassword);
    wrong.Close();
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(output, u"open"), 0);
    EXPECT_TRUE(reader.FileProtection().writeProtected);
    reader.Close();
    EXPECT_TRUE(CheckWritePassword(output, u"open", u"modify"));
    EXPECT_FALSE(CheckWritePassword(output, u"open", u"other"));

    const auto records = RecordList(xlstest::ReadCompoundStream(output));
    ASSERT_GE(records.size(), 4u);
    EXPECT_EQ(records[0].first, kBof);
    EXPECT_EQ(records[1].first, kWriteProtect);
    EXPECT_EQ(records[2].first, kFilePass);
    EXPECT_NE(std::find_if(records.begin(), records.end(), [](const auto& r) { return r.first == kFileSharing; }),
              records.end());

    Document after;
    EXPECT_EQ(Load(after, output), -46);
    Document opened;
    ASSERT_EQ(Load(opened, output, u"open"), 0);
    TCellData cell(2, 0);
    ASSERT_TRUE(opened.wb->GetSheet(0)->GetCell(cell));
    EXPECT_EQ(cell.m_value.m_dNumber, 1234.5);

    const std::string peer = xlstest::DecryptedXlrdCells(output, "open");
    if (!peer.empty()) EXPECT_EQ(peer, "Sheet1!0,0=2:7.0\nSheet1!1,1=2:8.0\nSheet1!2,0=2:1234.5\n");
}

namespace {

// The records of each sheet that a save carries over from its source (notes,
// links, validations, conditional formats, drawings and objects, page setup,
// protection, features, filters), one "sheet|KIND|payload-hex" line each,
// sorted, after a first line "SHEETS|name|name..."; read with olefile, empty
// without it.
std::string CarriedBySheet(const std::string& path) {
    return xlstest::RunPythonOn(
        "import sys, struct\n"
        "try:\n    import olefile\nexcept ImportError:\n    sys.exit(0)\n"
        "d = olefile.OleFileIO(sys.argv[1]).openstream('Workbook').read()\n"
        "carried = {0x001C: 'NOTE', 0x01B8: 'HLINK', 0x01BE: 'DV', 0x01B2: 'DVAL', 0x01B0: 'CONDFMT',\n"
        "           0x01B1: 'CF', 0x00EC: 'DRAWING', 0x005D: 'OBJ', 0x01B6: 'TXO', 0x00A1: 'SETUP',\n"
        "           0x0014: 'HEADER', 0x0015: 'FOOTER', 0x0012: 'PROTECT', 0x0867: 'FEAT',\n"
        "           0x00AF: 'SCENARIO', 0x009D: 'AUTOFILTERINFO', 0x009E: 'AUTOFILTER', 0x00EF: 'PHONETIC'}\n"
        "names = []; out = []\n"
        "p = 0; depth = 0; sheet = -1\n"
        "while p + 4 <= len(d):\n"
        "    n, l = struct.unpack('<HH', d[p:p+4]); b = d[p+4:p+4+l]\n"
        "    if n == 0x0809:\n"
        "        if depth == 0: sheet += 1\n"
        "        depth += 1\n"
        "    elif n == 0x000A:\n"
        "        depth -= 1\n"
        "    elif sheet == 0 and n == 0x0085:\n"
        "        cch, fl = b[6], b[7]\n"
        "        names.append(b[8:8+cch].decode('latin-1') if fl == 0 else b[8:8+2*cch].decode('utf-16-le'))\n"
        "    elif sheet > 0 and depth == 1 and n in carried:\n"
        "        out.append('%s|%s|%s' % (names[sheet-1], carried[n], b.hex()))\n"
        "    p += 4 + l\n"
        "print('|'.join(['SHEETS'] + names))\n"
        "for line in sorted(out): print(line)\n",
        path);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

int SheetNamed(CWorkbook& wb, const std::u16string& name) {
    for (int i = 0; i < wb.GetSheetCount(); ++i) {
        const CsString& n = wb.GetSheet(i)->GetName();
        if (std::u16string(n.GetBuffer() ? n.GetBuffer() : u"", n.GetLength()) == name) return i;
    }
    return -1;
}

constexpr const char* kFormatting = "fixtures/sheet/sheet_formatting.xls";

}  // namespace

// Sheets moved, inserted and deleted since loading: every sheet from the source
// gets the records carried over for it, found by where it was loaded from, as
// an unedited save gives them; a new sheet gets none, and a deleted sheet's go
// with it.
TEST(TLhSaveAudit, SheetsKeepTheirCarriedRecordsWhereverTheyMoved) {
    xlstest::InstallDefaultFileOps();
    TempFolder folder;
    const std::string unedited = folder / "unedited.xls";
    {
        Document doc;
        ASSERT_EQ(Load(doc, kFormatting), 0);
        ASSERT_EQ(SaveFrom(*doc.wb, kFormatting, unedited), 0);
    }
    const std::string before = CarriedBySheet(unedited);
    if (before.empty()) GTEST_SKIP() << "no olefile";
    Document doc;
    ASSERT_EQ(Load(doc, kFormatting), 0);
    CWorkbook& wb = *doc.wb;
    const int validation = SheetNamed(wb, u"Validation");
    const int hidden = SheetNamed(wb, u"HiddenSheet");
    ASSERT_GT(validation, 0);
    ASSERT_GE(hidden, 0);
    wb.DeleteSheet(hidden);
    wb.MoveSheet(SheetNamed(wb, u"Validation"), 0);
    wb.MoveSheet(SheetNamed(wb, u"Misc"), wb.GetSheetCount() - 1);
    ASSERT_NE(wb.InsertSheet(CsString(u"Fresh"), 2), nullptr);
    doc.Number(2, 0, 0, 5);
    const std::string output = folder / "reordered.xls";
    ASSERT_EQ(SaveFrom(wb, kFormatting, output), 0);

    // The unedited save's lines without the deleted sheet's, the sheets in
    // today's order.
    std::vector<std::string> expected;
    for (const std::string& line : Lines(before))
        if (line.rfind("SHEETS|", 0) != 0 && line.rfind("HiddenSheet|", 0) != 0) expected.push_back(line);
    EXPECT_NE(std::find_if(expected.begin(), expected.end(),
                           [](const std::string& l) { return l.rfind("Misc|NOTE|", 0) == 0; }),
              expected.end());
    EXPECT_NE(std::find_if(expected.begin(), expected.end(),
                           [](const std::string& l) { return l.rfind("Validation|DV|", 0) == 0; }),
              expected.end());
    std::string sheets = "SHEETS";
    for (int i = 0; i < wb.GetSheetCount(); ++i) {
        const CsString& n = wb.GetSheet(i)->GetName();
        sheets += "|" + FileOps_PathToUtf8(lmstring(n.GetBuffer(), n.GetLength()));
    }
    std::vector<std::string> written = Lines(CarriedBySheet(output));
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.front(), sheets);
    written.erase(written.begin());
    // The new sheet has only what the writer gives every sheet.
    std::vector<std::string> fresh;
    for (auto it = written.begin(); it != written.end();) {
        if (it->rfind("Fresh|", 0) == 0) {
            fresh.push_back(it->substr(6, it->find('|', 6) - 6));
            it = written.erase(it);
        } else {
            ++it;
        }
    }
    EXPECT_EQ(written, expected);
    for (const std::string& kind : fresh)
        EXPECT_TRUE(kind == "SETUP" || kind == "HEADER" || kind == "FOOTER" || kind == "PROTECT") << kind;

    Document after;
    ASSERT_EQ(Load(after, output), 0);
    ASSERT_EQ(after.wb->GetSheetCount(), wb.GetSheetCount());
    TCellData cell(0, 0);
    ASSERT_TRUE(after.wb->GetSheet(2)->GetCell(cell));
    EXPECT_EQ(cell.m_value.m_dNumber, 5);
}

namespace {

class TLhSaveAuditDocument : public ::testing::Test {
protected:
    void SetUp() override {
        xlstest::InstallDefaultFileOps();
        m_ops = VRN::LMInstalledFileOperations();
        VRN::XlsFilter::InstallWorkbookFilter();
    }
    void TearDown() override { VRN::LMInstallFileOperations(m_ops); }
    std::shared_ptr<VRN::LM_FileOperations> m_ops;
};

// Inserts one row at `row` of the sheet through the document's operations.
void InsertRow(VRN::TL_App::TallyraDocument& doc, int sheetIndex, int row) {
    ISpreadSheet* sheet = doc.getWorkbook()->GetSheet(sheetIndex);
    auto* engine = static_cast<TL_DependencyRecalcEngine*>(doc.getDOM()->GetRecalcEngine());
    TL_Operation_InsertRow op(row, 1, row, sheet, engine);
    CellRangeCollectionPtr area(new CellRangeCollection);
    area->Add(AffectedRowArea(row, sheet));
    TL_EditContextPtr ctx(new TL_EditContext_InsertRow(sheet, row, 1, area.get()));
    doc.getDOM()->ExecuteOperation(op, ctx.get());
}

// The note cells ("sheet r,c") of a file's notes, in order.
std::vector<std::string> NoteCells(const std::string& carried) {
    std::vector<std::string> out;
    for (const std::string& line : Lines(carried)) {
        const size_t at = line.find("|NOTE|");
        if (at == std::string::npos) continue;
        const std::string hex = line.substr(at + 6);
        auto byte = [&](size_t i) { return std::stoi(hex.substr(2 * i, 2), nullptr, 16); };
        out.push_back(line.substr(0, at) + " " + std::to_string(byte(0) | byte(1) << 8) + "," +
                      std::to_string(byte(2) | byte(3) << 8));
    }
    return out;
}

}  // namespace

// A save whose file cannot be put in place leaves the workbook's edits and
// sheet order as they were: the next save over the same source still moves
// what it carries with the inserted row.
TEST_F(TLhSaveAuditDocument, ASaveThatFailsToReplaceTheFileKeepsTheEditsForTheNext) {
    TempFolder folder;
    const std::string book = folder / "book.xls";
    std::filesystem::copy_file(kFormatting, book);
    const std::vector<std::string> notes = NoteCells(CarriedBySheet(book));
    if (notes.empty()) GTEST_SKIP() << "no olefile";
    VRN::TL_App::TallyraDocument doc(FileOps_PathFromUtf8(book.c_str()));
    doc.load(nullptr);
    const int misc = SheetNamed(*doc.getWorkbook(), u"Misc");
    ASSERT_GE(misc, 0);
    InsertRow(doc, misc, 0);

    auto fault = std::make_shared<VRN::LM_FaultFileOperations>(m_ops);
    fault->FailAt(VRN::LM_FaultFileOperations::OpReplace, 1, true);
    VRN::LMInstallFileOperations(fault);
    const std::string other = folder / "other.xls";
    const bool saved = doc.saveToPath(FileOps_PathFromUtf8(other.c_str()), FileOps_PathFromUtf8(book.c_str()),
                                      nullptr, nullptr);
    VRN::LMInstallFileOperations(m_ops);
    ASSERT_TRUE(fault->Fired());
    EXPECT_FALSE(saved);

    std::string error;
    ASSERT_TRUE(doc.saveToPath(FileOps_PathFromUtf8(book.c_str()), FileOps_PathFromUtf8(book.c_str()), nullptr,
                               &error))
        << error;
    std::vector<std::string> moved;
    for (const std::string& n : notes) {
        if (n.rfind("Misc ", 0) != 0) {
            moved.push_back(n);
            continue;
        }
        const size_t space = n.rfind(' ');
        const size_t comma = n.find(',', space);
        moved.push_back(n.substr(0, space + 1) + std::to_string(std::stoi(n.substr(space + 1, comma - space - 1)) + 1) +
                        n.substr(comma));
    }
    EXPECT_EQ(NoteCells(CarriedBySheet(book)), moved);
}

namespace {

// Records every value; throws the cancellation code once stopAt is reached.
class StopAt : public VRN::TL_Engine::iTLhFilter::iTLhFilterProgress {
public:
    explicit StopAt(int stopAt) : m_stopAt(stopAt) {}
    void SetProgress(unsigned percent) override {
        values.push_back(int(percent));
        if (m_stopAt >= 0 && int(percent) == m_stopAt) throw CsException(0);
    }
    void SetStatusMessage(const CsString&) override {}
    std::vector<int> values;

private:
    int m_stopAt;
};

// The files a save left in the process's temporary folder.
std::vector<std::string> ScratchLeft() {
    std::vector<std::string> out;
    const std::string folder = FileOps_PathToUtf8(FileOps_FilePath(FileOps_TemporaryFileNamed(u"x")));
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().filename().string().rfind("xls-save-", 0) == 0) out.push_back(entry.path().string());
    return out;
}

}  // namespace

// A save over a source of three sheets stopped at each value it reports: it
// ends with the cancellation code, the output keeps what it held and the
// scratch files are gone. Not stopped, it reports the values of every step.
TEST(TLhSaveAudit, CancelledAtAnyStepTheOutputStaysAsItWas) {
    xlstest::InstallDefaultFileOps();
    TempFolder folder;
    const std::string source = folder / "three.xls";
    {
        Document doc;
        doc.wb->InsertSheet(CsString(u"Two"), 1);
        doc.wb->InsertSheet(CsString(u"Three"), 2);
        for (int i = 0; i < 3; ++i) doc.Number(i, i, 0, i + 1);
        void* out = FileOps_fopen(source.c_str(), "w+");
        ASSERT_NE(out, nullptr);
        TLhFilter filter;
        filter.Save(out, *doc.wb, nullptr);
        FileOps_fclose(out);
    }
    Document doc;
    ASSERT_EQ(Load(doc, source), 0);
    const std::string output = folder / "out.xls";
    auto save = [&](StopAt& progress) {
        std::ofstream(output, std::ios::binary) << "the old file";
        void* out = FileOps_fopen(output.c_str(), "r+");
        void* in = FileOps_fopen(source.c_str(), "r");
        int32_t code = 12345;
        try {
            TLhFilter filter;
            filter.SaveWithSource(out, in, *doc.wb, &progress);
            code = -1;
        } catch (const CsException& e) {
            code = e.code;
        }
        FileOps_fclose(out);
        FileOps_fclose(in);
        return code;
    };
    StopAt whole(-1);
    ASSERT_EQ(save(whole), -1);
    EXPECT_EQ(whole.values, (std::vector<int>{0, 5, 10, 15, 20, 25, 30, 35, 40, 60, 80, 100, 100}));
    EXPECT_TRUE(ScratchLeft().empty());
    for (int stop : std::vector<int>{0, 5, 10, 15, 20, 25, 30, 35, 40, 60, 80, 100}) {
        SCOPED_TRACE(stop);
        StopAt progress(stop);
        EXPECT_EQ(save(progress), 0);
        EXPECT_EQ(progress.values.back(), stop);
        EXPECT_EQ(ReadFile(output), "the old file");
        EXPECT_TRUE(ScratchLeft().empty());
    }
}

namespace {

// The records of each top-level substream of a workbook stream, BOF to EOF.
std::vector<std::vector<std::pair<uint16_t, std::vector<uint8_t>>>> SubstreamRecords(const std::vector<uint8_t>& d) {
    std::vector<std::vector<std::pair<uint16_t, std::vector<uint8_t>>>> out;
    int depth = 0;
    for (const auto& [number, at] : RecordList(d)) {
        const size_t length = size_t(d[at + 2] | d[at + 3] << 8);
        if (number == kBof && depth++ == 0) out.emplace_back();
        if (!out.empty() && depth > 0)
            out.back().emplace_back(number, std::vector<uint8_t>(d.begin() + long(at + 4), d.begin() + long(at + 4 + length)));
        if (number == kEof) --depth;
    }
    return out;
}

}  // namespace

// Rows inserted in a macro sheet: the sheet goes back as the source holds it,
// its drawing with it; the anchors of its shapes stay on the cells they had,
// as the cells do.
TEST(TLhSaveAudit, ASheetCopiedAsItStandsKeepsItsDrawingAnchors) {
    xlstest::InstallDefaultFileOps();
    TempFolder folder;
    const std::string plain = folder / "plain.xls";
    {
        XlBinaryWriter writer;
        writer.Create(plain);
        XlSheetInfoTable sheets;
        const char* names[] = {"Work", "Macro"};
        for (int i = 0; i < 2; ++i) {
            auto* sheet = new XlBoundSheet();
            auto* name = new XlString();
            name->SetAnsiText(names[i]);
            sheet->SetName(name);
            sheet->sheetType = i;
            sheets.Add(sheet);
        }
        writer.WriteSheetInfoTable(&sheets);
        writer.Close();
    }
    // A drawing of one shape anchored on rows 3 to 5 at the end of the macro sheet.
    std::vector<uint8_t> stream = xlstest::ReadCompoundStream(plain);
    size_t macroEof = 0;
    int substream = -1, depth = 0;
    for (const auto& [number, at] : RecordList(stream)) {
        if (number == kBof && depth++ == 0) ++substream;
        if (number == kEof && --depth == 0 && substream == 2) macroEof = at;
    }
    ASSERT_GT(macroEof, 0u);
    xlstest::Bytes anchor;
    anchor.u16(0).u16(0xF010).u32(18).u16(0).u16(1).u16(0).u16(3).u16(0).u16(2).u16(0).u16(5).u16(0);
    xlstest::Bytes drawing;
    drawing.record(0x00EC, anchor);
    stream = InsertAt(stream, macroEof, drawing.b);
    const std::string source = folder / "macro.xls";
    xlstest::WriteCompoundFile(source, stream);

    Document doc;
    doc.wb->InsertSheet(CsString(u"Macro"), 1);
    doc.wb->SnapshotFileOrder();
    doc.Number(0, 0, 0, 1);
    for (int i = 0; i < 2; ++i) VRN::XlsFilter::XlSheetEditLog::Ensure(*doc.wb->GetSheet(i)).Insert(true, 0, 1);
    const std::string output = folder / "out.xls";
    ASSERT_EQ(SaveFrom(*doc.wb, source, output), 0);

    auto before = SubstreamRecords(stream);
    auto after = SubstreamRecords(xlstest::ReadCompoundStream(output));
    ASSERT_EQ(before.size(), 3u);
    ASSERT_EQ(after.size(), 3u);
    auto withoutIndex = [](std::vector<std::pair<uint16_t, std::vector<uint8_t>>> r) {
        r.erase(std::remove_if(r.begin(), r.end(), [](const auto& x) { return x.first == 0x020B; }), r.end());
        return r;
    };
    EXPECT_EQ(withoutIndex(after[2]), withoutIndex(before[2]));
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(output, u""), 0);
    EXPECT_EQ(reader.SheetType(1), 1);
}

// Without a source only the workbook stream is written: no entry of another
// file, no encryption even with a password given, and the writer's defaults
// (styles, the interface and protection records) where nothing is carried.
TEST(TLhSaveAudit, WithoutASourceOnlyTheWorkbookStreamIsWritten) {
    xlstest::InstallDefaultFileOps();
    TempFolder folder;
    Document doc;
    doc.Number(0, 3, 2, 9.5);
    const std::string output = folder / "new.xls";
    {
        void* out = FileOps_fopen(output.c_str(), "w+");
        ASSERT_NE(out, nullptr);
        TLhFilter filter;
        filter.SetPassword(lmstring(u"unused"));
        filter.Save(out, *doc.wb, nullptr);
        FileOps_fclose(out);
    }
    const std::string entries = xlstest::RunPythonOn(
        "import sys\n"
        "try:\n    import olefile\nexcept ImportError:\n    sys.exit(0)\n"
        "o = olefile.OleFileIO(sys.argv[1])\n"
        "print(sorted('/'.join(e) for e in o.listdir(streams=True, storages=True)))\n",
        output);
    if (!entries.empty()) EXPECT_EQ(entries, "['Workbook']\n");
    std::map<uint16_t, int> counts;
    for (const auto& [number, at] : RecordList(xlstest::ReadCompoundStream(output))) ++counts[number];
    EXPECT_EQ(counts[kFilePass], 0);
    EXPECT_EQ(counts[kWriteProtect], 0);
    EXPECT_GT(counts[0x0293], 0);  // Style
    EXPECT_EQ(counts[0x00E1], 1);  // InterfaceHdr
    EXPECT_EQ(counts[0x005C], 1);  // WriteAccess
    EXPECT_EQ(counts[0x0085], 1);  // BoundSheet8
    EXPECT_EQ(counts[0x003D], 1);  // Window1
    Document after;
    ASSERT_EQ(Load(after, output), 0);
    TCellData cell(3, 2);
    ASSERT_TRUE(after.wb->GetSheet(0)->GetCell(cell));
    EXPECT_EQ(cell.m_value.m_dNumber, 9.5);
}

// Each file operation of a save over a source fails in turn: the save ends
// with a CsException or succeeds, never anything else; its scratch files go
// unless removing them was what failed; and a save that reports success wrote
// a file that loads with its values.
TEST(TLhSaveAudit, AFailingFileOperationEndsTheSaveCleanly) {
    xlstest::InstallDefaultFileOps();
    TempFolder folder;
    const std::string source = folder / "small.xls";
    {
        Document doc;
        doc.Number(0, 1, 1, 3);
        void* out = FileOps_fopen(source.c_str(), "w+");
        ASSERT_NE(out, nullptr);
        TLhFilter filter;
        filter.Save(out, *doc.wb, nullptr);
        FileOps_fclose(out);
    }
    Document doc;
    ASSERT_EQ(Load(doc, source), 0);
    doc.Number(0, 2, 2, 4);
    const std::string output = folder / "out.xls";
    const std::shared_ptr<VRN::LM_FileOperations> ops = VRN::LMInstalledFileOperations();
    struct Restore {
        std::shared_ptr<VRN::LM_FileOperations> ops;
        ~Restore() { VRN::LMInstallFileOperations(ops); }
    } restore{ops};
    int failures = 0;
    for (uint64_t n = 1;; ++n) {
        SCOPED_TRACE(n);
        std::ofstream(output, std::ios::binary) << "the old file";
        void* out = FileOps_fopen(output.c_str(), "r+");
        void* in = FileOps_fopen(source.c_str(), "r");
        ASSERT_TRUE(out && in);
        auto fault = std::make_shared<VRN::LM_FaultFileOperations>(ops);
        fault->FailAt(VRN::LM_FaultFileOperations::OpAll & ~VRN::LM_FaultFileOperations::OpDelete, n);
        VRN::LMInstallFileOperations(fault);
        bool thrown = false, other = false;
        try {
            TLhFilter filter;
            filter.SaveWithSource(out, in, *doc.wb, nullptr);
        } catch (const CsException&) {
            thrown = true;
        } catch (...) {
            other = true;
        }
        VRN::LMInstallFileOperations(ops);
        FileOps_fclose(out);
        FileOps_fclose(in);
        EXPECT_FALSE(other);
        EXPECT_TRUE(ScratchLeft().empty());
        if (!thrown && !other) {
            Document after;
            ASSERT_EQ(Load(after, output), 0);
            TCellData cell(2, 2);
            ASSERT_TRUE(after.wb->GetSheet(0)->GetCell(cell));
            EXPECT_EQ(cell.m_value.m_dNumber, 4);
        } else {
            ++failures;
        }
        if (!fault->Fired()) break;
    }
    EXPECT_GT(failures, 0);
}

namespace {

// Writes the file msoffcrypto makes of path decrypted with password to
// decrypted; false when the two are not there or it fails.
bool DecryptTo(const std::string& path, const std::string& password, const std::string& decrypted) {
    const std::string out = xlstest::RunPythonOn(
        "import sys\n"
        "try:\n    import msoffcrypto\nexcept ImportError:\n    sys.exit(0)\n"
        "f = msoffcrypto.OfficeFile(open(sys.argv[1], 'rb'))\n"
        "f.load_key(password='" + password + "')\n"
        "with open('" + decrypted + "', 'wb') as o:\n    f.decrypt(o)\n"
        "print('ok')\n",
        path);
    return out == "ok\n";
}

}  // namespace

// An encrypted copy of a workbook full of what is carried over (notes, links,
// validations, conditional formats, drawings, page setup): saved over it, the
// file decrypts to the same carried records as a save over the plain workbook.
TEST(TLhSaveAudit, AnEncryptedSourceCarriesItsRecordsOverDecrypted) {
    xlstest::InstallDefaultFileOps();
    TempFolder folder;
    // The encrypted copy: a FilePass after the BOF, everything behind it
    // encrypted, the summary and other entries left out.
    std::vector<uint8_t> stream = xlstest::ReadCompoundStream(kFormatting);
    ASSERT_FALSE(stream.empty());
    std::vector<uint8_t> template_(2 + 4 + 48, 0);
    template_[0] = 1;
    template_[2] = 1;
    template_[4] = 1;
    VRN::XlsFilter::XlStreamEncryption encryption(template_, u"Lumora1");
    xlstest::Bytes filePass;
    filePass.record(kFilePass, encryption.FilePass());
    stream = InsertAt(stream, RecordList(stream)[1].second, filePass.b);
    encryption.EncryptStream(stream);
    const std::string source = folder / "encrypted.xls";
    xlstest::WriteCompoundFile(source, stream);
    const std::string check = folder / "check.xls";
    if (!DecryptTo(source, "Lumora1", check)) GTEST_SKIP() << "no msoffcrypto";
    const std::string plainLines = CarriedBySheet(kFormatting);
    if (plainLines.empty()) GTEST_SKIP() << "no olefile";
    ASSERT_EQ(CarriedBySheet(check), plainLines);

    const std::string plainSaved = folder / "plain-saved.xls";
    {
        Document doc;
        ASSERT_EQ(Load(doc, kFormatting), 0);
        ASSERT_EQ(SaveFrom(*doc.wb, kFormatting, plainSaved), 0);
    }
    const std::string saved = folder / "saved.xls";
    {
        Document doc;
        ASSERT_EQ(Load(doc, source, u"Lumora1"), 0);
        ASSERT_EQ(SaveFrom(*doc.wb, source, saved, u"Lumora1"), 0);
    }
    Document closed;
    EXPECT_EQ(Load(closed, saved), -46);
    const std::string decrypted = folder / "decrypted.xls";
    ASSERT_TRUE(DecryptTo(saved, "Lumora1", decrypted));
    EXPECT_EQ(CarriedBySheet(decrypted), CarriedBySheet(plainSaved));
    // What a later program reads of the saved file: the values it reads of the
    // plain save.
    EXPECT_EQ(xlstest::XlrdCells(decrypted), xlstest::XlrdCells(plainSaved));
}

namespace {

// For each conditional format record of each sheet of a saved file: its
// announced rule count, and how many rule records follow it.
std::vector<std::pair<int, int>> RuleCounts(const std::vector<uint8_t>& stream) {
    std::vector<std::pair<int, int>> out;
    for (const auto& substream : SubstreamRecords(stream)) {
        for (size_t i = 0; i < substream.size(); ++i) {
            if (substream[i].first != 0x01B0) continue;
            const std::vector<uint8_t>& p = substream[i].second;
            int rules = 0;
            for (size_t k = i + 1; k < substream.size() && substream[k].first == 0x01B1; ++k) ++rules;
            out.emplace_back(p.size() >= 2 ? p[0] | p[1] << 8 : -1, rules);
        }
    }
    return out;
}

std::vector<uint8_t> Hex(const std::string& hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

}  // namespace

// Conditional formats whose rules another record interrupts (one program
// writes such records in place of rules it could not write): each format is
// written announcing the rules that follow it, a format without any is left
// out, and the rules read keep their bytes.
TEST(TLhSaveAudit, ConditionalFormatsAnnounceTheRulesThatFollowThem) {
    xlstest::InstallDefaultFileOps();
    TempFolder folder;
    const std::vector<uint8_t> rule = Hex("010103000300ffff3820000000041b151e03001e0600");
    auto format = [](int rules) {
        std::vector<uint8_t> p = Hex("02000100000013000000000001000000130000000000");
        p[0] = uint8_t(rules);
        return p;
    };
    struct Case {
        const char* name;
        std::vector<std::pair<uint16_t, std::vector<uint8_t>>> records;
        std::vector<std::pair<int, int>> written;
    };
    const std::vector<uint8_t> none;
    const Case cases[] = {
        // Empty records numbered 0xFFFF stand where another writer left a rule out.
        {"a placeholder inside the first", {{0x01B0, format(2)}, {0x01B1, rule}, {0xFFFF, none}, {0x01B1, rule}},
         {{2, 2}}},
        {"a placeholder before a rule",
         {{0x01B0, format(2)}, {0x01B1, rule}, {0x01B1, rule}, {0x01B0, format(1)}, {0xFFFF, none}, {0x01B1, rule}},
         {{2, 2}, {1, 1}}},
        {"cut inside the first", {{0x01B0, format(2)}, {0x01B1, rule}, {0xFFFF, {1, 2}}, {0x01B1, rule}}, {{1, 1}}},
        {"cut before a rule", {{0x01B0, format(2)}, {0x01B1, rule}, {0x01B1, rule}, {0x01B0, format(1)}, {0xFFFF, {1, 2}},
                               {0x01B1, rule}},
         {{2, 2}}},
        {"whole", {{0x01B0, format(1)}, {0x01B1, rule}, {0x01B0, format(2)}, {0x01B1, rule}, {0x01B1, rule}},
         {{1, 1}, {2, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xlstest::Bytes sheet;
        for (const auto& [number, payload] : c.records) sheet.record(number, payload);
        const std::string source = folder / "cf.xls";
        xlstest::WriteCompoundFile(source, xlstest::OneSheetWorkbook(sheet));
        Document doc;
        ASSERT_EQ(Load(doc, source), 0);
        const std::string output = folder / "out.xls";
        ASSERT_EQ(SaveFrom(*doc.wb, source, output), 0);
        const std::vector<uint8_t> written = xlstest::ReadCompoundStream(output);
        EXPECT_EQ(RuleCounts(written), c.written);
        for (const auto& substream : SubstreamRecords(written))
            for (const auto& [number, payload] : substream)
                if (number == 0x01B1) EXPECT_EQ(payload, rule);
    }
}

// Every fixture saved unedited: no conditional format announces rules that do
// not follow it.
TEST(TLhSaveAudit, SavedFixturesAnnounceTheRulesTheyHold) {
    xlstest::InstallDefaultFileOps();
    for (const char* file : {"fixtures/sheet/sheet_formatting.xls", "fixtures/sheet/sheet_formatting.gnumeric.xls",
                             "fixtures/sheet/sheet_numfmt.xls"}) {
        SCOPED_TRACE(file);
        TempFolder folder;
        Document doc;
        ASSERT_EQ(Load(doc, file), 0);
        const std::string output = folder / "out.xls";
        ASSERT_EQ(SaveFrom(*doc.wb, file, output), 0);
        for (const auto& [announced, following] : RuleCounts(xlstest::ReadCompoundStream(output)))
            EXPECT_EQ(announced, following);
    }
}

// Validations interrupted by another record: the validation list head is
// written announcing the validations that follow it.
TEST(TLhSaveAudit, TheValidationHeadAnnouncesTheValidationsThatFollowIt) {
    xlstest::InstallDefaultFileOps();
    TempFolder folder;
    const std::vector<uint8_t> dv = Hex(
        "01000c0001000000030000426164010000000a0000312e2e3130206f6e6c79030000001e0100030000001e0a0001000100130001000100");
    auto head = [](int count) {
        std::vector<uint8_t> p = Hex("00000000000000000000ffffffff07000000");
        p[14] = uint8_t(count);
        return p;
    };
    struct Case {
        const char* name;
        int announced;
        int before;  // validations ahead of the interruption
        int written;
    };
    const Case cases[] = {{"cut", 3, 1, 1}, {"whole", 2, 2, 2}, {"announcing too few", 1, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xlstest::Bytes sheet;
        sheet.record(0x01B2, head(c.announced));
        for (int i = 0; i < c.before; ++i) sheet.record(0x01BE, dv);
        sheet.record(0xFFFF, std::vector<uint8_t>());
        sheet.record(0x01BE, dv);
        const std::string source = folder / "dv.xls";
        xlstest::WriteCompoundFile(source, xlstest::OneSheetWorkbook(sheet));
        Document doc;
        ASSERT_EQ(Load(doc, source), 0);
        const std::string output = folder / "out.xls";
        ASSERT_EQ(SaveFrom(*doc.wb, source, output), 0);
        const auto substreams = SubstreamRecords(xlstest::ReadCompoundStream(output));
        ASSERT_EQ(substreams.size(), 2u);
        const auto& records = substreams[1];
        auto at = std::find_if(records.begin(), records.end(), [](const auto& r) { return r.first == 0x01B2; });
        ASSERT_NE(at, records.end());
        ASSERT_EQ(at->second.size(), 18u);
        int following = 0;
        for (auto k = at + 1; k != records.end() && k->first == 0x01BE; ++k, ++following) EXPECT_EQ(k->second, dv);
        EXPECT_EQ(following, c.written);
        EXPECT_EQ(int(U32(at->second, 14)), c.written);
    }
}
