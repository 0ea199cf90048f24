// Opening workbooks written by other programs: the globals scan, the sheet
// directory, every record read through the parser visitor, passwords of the
// three protection methods, and damaged, older and foreign files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"
#include "tests/sheet/xls/XlsTestSupport.h"

using namespace xlstest;

namespace {

const char* const kBiff8Fixtures[] = {
    "fixtures/sheet/sheet_charts_images.xls",     "fixtures/sheet/sheet_formatting.gnumeric.xls",
    "fixtures/sheet/sheet_formatting.xls",        "fixtures/sheet/sheet_formulas.gnumeric.xls",
    "fixtures/sheet/sheet_formulas.xls",          "fixtures/sheet/sheet_large.xls",
    "fixtures/sheet/sheet_numfmt.gnumeric.xls",   "fixtures/sheet/sheet_numfmt.xls",
};

struct Encrypted {
    const char* file;
    const char16_t* password;
    const char* plain;  // the workbook it was made from, when it is the same file
};

const Encrypted kEncrypted[] = {
    {"fixtures/encrypted/enc_sheet_formulas.xls", u"Lumora1", nullptr},
    {"fixtures/encrypted/enc_sheet_formulas_unicodepw.xls", u"pässwörd€", nullptr},
    {"fixtures/encrypted/enc_capi_sheet_formulas.xls", u"Lumora1", "fixtures/sheet/sheet_formulas.xls"},
    {"fixtures/encrypted/enc_xor_sheet_formulas.xls", u"Lumora1", "fixtures/sheet/sheet_formulas.xls"},
    {"fixtures/encrypted/enc_xor_sheet_numfmt.xls", u"secret", "fixtures/sheet/sheet_numfmt.xls"},
};

std::vector<std::string> Names(const XlBinaryReader& reader) {
    ChVector<OcText*> names;
    reader.SheetNames(names);
    std::vector<std::string> out;
    for (OcText* t : names) {
        std::string s;
        for (uint32_t i = 0; i < t->length; ++i) s += char(t->UnitAt(i) < 0x80 ? t->UnitAt(i) : '?');
        out.push_back(s);
        delete t;
    }
    return out;
}

void CheckWholeStream(XlBinaryReader& reader) {
    std::vector<WalkedRecord> records = WalkRecords(reader);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front().number, 0x0809);
    size_t bounds = 0, eofs = 0, bofs = 0;
    for (const WalkedRecord& r : records) {
        EXPECT_LE(r.length, 8224) << "record " << std::hex << r.number;
        bounds += r.number == 0x0085;
        bofs += r.number == 0x0809;
        eofs += r.number == 0x000A;
    }
    EXPECT_EQ(bounds, reader.SheetCount());
    EXPECT_EQ(bofs, eofs);
    EXPECT_GE(bofs, reader.SheetCount() + 1);
}

TEST(XlBinaryReader, EveryRecordOfEveryWorkbookIsRead) {
    InstallDefaultFileOps();
    for (const char* file : kBiff8Fixtures) {
        SCOPED_TRACE(file);
        XlBinaryReader reader;
        ASSERT_EQ(reader.Open(file, u""), 0);
        EXPECT_EQ(reader.GlobalsVersion(), 9);
        EXPECT_GT(reader.SheetCount(), 0u);
        EXPECT_NE(reader.Positions().fonts, -1);
        EXPECT_NE(reader.Positions().cellFormats, -1);
        EXPECT_NE(reader.Positions().windows, -1);
        ASSERT_NE(reader.StringExtractor(), nullptr);
        CheckWholeStream(reader);
        reader.Close();
        EXPECT_FALSE(reader.IsOpen());
    }
}

TEST(XlBinaryReader, SheetDirectoryOfTheFormulasWorkbook) {
    InstallDefaultFileOps();
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open("fixtures/sheet/sheet_formulas.xls", u""), 0);
    std::vector<std::string> names = Names(reader);
    ASSERT_EQ(names.size(), 13u);
    EXPECT_EQ(names.front(), "Data");
    EXPECT_NE(std::find(names.begin(), names.end(), "Refs"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Volatile"), names.end());
    for (uint32_t i = 0; i < reader.SheetCount(); ++i) EXPECT_EQ(reader.SheetType(i), 0);
    // Each sheet position points at a BOF of a worksheet.
    for (uint32_t i = 0; i < reader.SheetCount(); ++i) {
        reader.Stream()->Seek(reader.SheetTable()->GetSheetPosition(i), 0);
        XlHeader h;
        reader.Parser()->ReadHeader(h, 9);
        EXPECT_EQ(h.recordNumber, 0x0809);
        EXPECT_EQ(h.length, 16);
    }
    EXPECT_EQ(reader.DocumentProperties().dateBase, 1900);
    EXPECT_GT(reader.StringExtractor()->UniqueCount(), 0);
}

// Decrypting with the password gives back every record of the workbook the
// encrypted file was made from; positions of sheets, row blocks and string
// buckets moved by the inserted FilePass are left out of the comparison.
TEST(XlBinaryReader, EncryptedWorkbooksReadAsTheirPlainWorkbooks) {
    InstallDefaultFileOps();
    for (const Encrypted& e : kEncrypted) {
        SCOPED_TRACE(e.file);
        XlBinaryReader reader;
        ASSERT_EQ(reader.Open(e.file, e.password), 0);
        ASSERT_TRUE(reader.Stream()->Decrypts());
        CheckWholeStream(reader);
        std::vector<std::string> names = Names(reader);
        ASSERT_EQ(names.size(), 13u + (e.plain && std::string(e.plain).find("numfmt") != std::string::npos ? -10 : 0));
        if (!e.plain) continue;
        std::vector<WalkedRecord> got = WalkRecords(reader);
        got.erase(std::remove_if(got.begin(), got.end(), [](const WalkedRecord& r) { return r.number == 0x002F; }),
                  got.end());
        XlBinaryReader plain;
        ASSERT_EQ(plain.Open(e.plain, u""), 0);
        EXPECT_EQ(Names(plain), names);
        std::vector<WalkedRecord> want = WalkRecords(plain);
        ASSERT_EQ(got.size(), want.size());
        size_t compared = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].number, want[i].number) << i;
            const uint16_t n = got[i].number;
            if (n == 0x0085 || n == 0x020B || n == 0x00FF || n == 0x00D7) continue;
            EXPECT_EQ(got[i].payload, want[i].payload) << "record " << i << " number " << std::hex << n;
            ++compared;
        }
        EXPECT_GT(compared, 100u);
        // The shared strings come out of the decrypted table one by one.
        XlStringExtractor* strings = reader.StringExtractor();
        XlStringExtractor* plainStrings = plain.StringExtractor();
        ASSERT_EQ(strings->UniqueCount(), plainStrings->UniqueCount());
        ASSERT_GT(strings->UniqueCount(), 10);
        for (int32_t i = strings->UniqueCount() - 1; i >= 0; --i) {
            XlString a, b;
            strings->GetString(i, &a);
            plainStrings->GetString(i, &b);
            EXPECT_EQ(a.ToU16(), b.ToU16()) << i;
        }
    }
}

// The two RC4 exports of one workbook by the same program hold the same
// records once decrypted, whatever the password.
TEST(XlBinaryReader, RecordsDoNotDependOnThePassword) {
    InstallDefaultFileOps();
    XlBinaryReader a, b;
    ASSERT_EQ(a.Open(kEncrypted[0].file, kEncrypted[0].password), 0);
    ASSERT_EQ(b.Open(kEncrypted[1].file, kEncrypted[1].password), 0);
    std::vector<WalkedRecord> ra = WalkRecords(a), rb = WalkRecords(b);
    ASSERT_EQ(ra.size(), rb.size());
    size_t same = 0;
    for (size_t i = 0; i < ra.size(); ++i) {
        ASSERT_EQ(ra[i].number, rb[i].number);
        same += ra[i].payload == rb[i].payload;
    }
    EXPECT_GT(same, ra.size() * 9 / 10);
}

TEST(XlBinaryReader, MissingAndWrongPasswords) {
    InstallDefaultFileOps();
    for (const Encrypted& e : kEncrypted) {
        SCOPED_TRACE(e.file);
        {
            XlBinaryReader reader;
            EXPECT_EQ(reader.Open(e.file, u""), XlBinaryReader::kNoPassword);
            EXPECT_FALSE(reader.Stream()->Decrypts());
            // The scan stopped at the FilePass: no sheet table yet.
            EXPECT_THROW(reader.SheetCount(), CsException);
            // A reader that was opened stays open until closed.
            try {
                reader.Open(e.file, e.password);
                ADD_FAILURE() << "second Open";
            } catch (const CsException& ex) {
                EXPECT_EQ(ex.code, 8007);
            }
            reader.Close();
            EXPECT_EQ(reader.Open(e.file, e.password), 0);
        }
        for (const char16_t* wrong : {u"lumora1", u"Lumora", u"x", u"Lumora1Lumora1Lumora1"}) {
            XlBinaryReader reader;
            EXPECT_EQ(reader.Open(e.file, wrong), XlBinaryReader::kWrongPassword) << std::u16string(wrong).size();
        }
    }
}

// RC4 and RC4 through the cryptographic API hash the password's UTF-16 units:
// a password outside Latin-1 opens only as typed, not squeezed to bytes.
TEST(XlBinaryReader, UnicodePasswordsAreHashedAsUtf16) {
    InstallDefaultFileOps();
    const std::u16string typed = u"pässwörd€";
    std::u16string narrowed;
    for (char16_t c : typed) narrowed += char16_t((c & 0xFF) ? (c & 0xFF) : (c >> 8));
    ASSERT_NE(narrowed, typed);
    XlBinaryReader reader;
    EXPECT_EQ(reader.Open("fixtures/encrypted/enc_sheet_formulas_unicodepw.xls", narrowed),
              XlBinaryReader::kWrongPassword);
    reader.Close();
    EXPECT_EQ(reader.Open("fixtures/encrypted/enc_sheet_formulas_unicodepw.xls", typed), 0);
}

TEST(XlBinaryReader, XorKeyAndVerifierOfKnownPasswords) {
    // The FilePass records of the XOR-obfuscated fixtures store these values.
    struct Case {
        const char* file;
        std::u16string password;
    } cases[] = {{"fixtures/encrypted/enc_xor_sheet_formulas.xls", u"Lumora1"},
                 {"fixtures/encrypted/enc_xor_sheet_numfmt.xls", u"secret"}};
    for (const Case& c : cases) {
        std::vector<uint8_t> s = ReadCompoundStream(c.file);
        size_t at = 0;
        while (at + 4 <= s.size() && (s[at] | s[at + 1] << 8) != 0x2F) at += 4 + (s[at + 2] | s[at + 3] << 8);
        ASSERT_LT(at + 10, s.size());
        EXPECT_EQ(s[at + 4] | s[at + 5] << 8, 0);
        EXPECT_EQ(XlBinaryReader::CreateXorKey(c.password), s[at + 6] | s[at + 7] << 8);
        EXPECT_EQ(XlBinaryReader::CreateXorVerifier(c.password), s[at + 8] | s[at + 9] << 8);
    }
    // Sixteen characters and more: both are zero.
    EXPECT_EQ(XlBinaryReader::CreateXorKey(u"0123456789abcdef"), 0);
    EXPECT_EQ(XlBinaryReader::CreateXorVerifier(u"0123456789abcdef"), 0);
    EXPECT_NE(XlBinaryReader::CreateXorKey(u"0123456789abcde"), 0);
}

// --- damaged, older and foreign files --------------------------------------------

int32_t OpenCode(const std::string& path, const std::u16string& password = u"") {
    XlBinaryReader reader;
    try {
        int32_t rc = reader.Open(path, password);
        WalkRecords(reader);
        return rc == 0 ? 0 : rc;
    } catch (const CsException& e) {
        return e.code;
    }
}

TEST(XlBinaryReader, OlderAndForeignFilesAreRefused) {
    InstallDefaultFileOps();
    // BIFF5 keeps its records in a stream named "Book".
    EXPECT_EQ(OpenCode("fixtures/sheet/sheet_numfmt.gnumeric-biff5.xls"), 8004);
    // Not a compound file at all, and a compound file cut in half.
    EXPECT_NE(OpenCode("fixtures/malformed/wrong_ext_csv_named.xls"), 0);
    EXPECT_NE(OpenCode("fixtures/malformed/wrong_ext_docx_named.doc"), 0);
    EXPECT_NE(OpenCode("fixtures/malformed/bad_cfb_truncated.xls"), 0);
    EXPECT_EQ(OpenCode("fixtures/sheet/no_such_file.xls"), 1007);
    // A word-processing compound file has no "Workbook" stream.
    EXPECT_EQ(OpenCode("fixtures/word/word_images.doc"), 8004);
}

TEST(XlBinaryReader, HandMadeWorkbookStreams) {
    TempFolder tmp;
    const std::string path = tmp / "book.xls";
    auto code = [&](const Bytes& stream) {
        WriteCompoundFile(path, stream.b);
        return OpenCode(path);
    };
    const Bytes bof = Biff8Bof();
    const Bytes eof;
    // No BOF first, and an empty stream.
    EXPECT_EQ(code(Bytes().record(0x0042, Bytes().u16(1252)).record(0x0809, bof).record(0x000A, eof)), 8004);
    EXPECT_EQ(code(Bytes()), 8004);
    // A BIFF5 BOF in a stream named "Workbook": scanned, then refused.
    EXPECT_EQ(code(Bytes().record(0x0809, Bytes().u16(0x0500).u16(5).u16(0).u16(0)).record(0x000A, eof)), 8003);
    // An SST that ends the globals: no EXTSST, the strings found by counting.
    EXPECT_EQ(code(Bytes().record(0x0809, bof).record(0x00FC, Bytes().u32(0).u32(0)).record(0x000A, eof)), 0);
    // No EOF: the stream ends first.
    EXPECT_EQ(code(Bytes().record(0x0809, bof).record(0x0042, Bytes().u16(1252))), 15);
    // An encryption type the reader does not know, with and without a password.
    Bytes unknown = Bytes().record(0x0809, bof).record(0x002F, Bytes().u16(7).u16(0)).record(0x000A, eof);
    WriteCompoundFile(path, unknown.b);
    EXPECT_EQ(OpenCode(path), -1);
    EXPECT_EQ(OpenCode(path, u"pw"), 8006);
}

TEST(XlBinaryReader, GlobalsScanIndexesRuns) {
    TempFolder tmp;
    const std::string path = tmp / "book.xls";
    Bytes font = Bytes().u16(200).u16(0).u16(0x7FFF).u16(400).u16(0).u8(0).u8(0).u8(0).u8(0).u8(5).u8(0).str8("Arial");
    Bytes supbook = Bytes().u16(1).u16(0x0401);
    Bytes s;
    s.record(0x0809, Biff8Bof());
    s.b.insert(s.b.end(), 8, 0);  // zero bytes where a header is expected
    s.record(0x0031, font).record(0x0031, font);
    const uint32_t secondFonts = uint32_t(s.b.size()) + 6;
    s.record(0x0042, Bytes().u16(1252));
    s.record(0x0031, font);
    const uint32_t firstSupBook = uint32_t(s.b.size());
    s.record(0x01AE, supbook).record(0x0022, Bytes().u16(1)).record(0x01AE, supbook);
    s.record(0x000A, Bytes());
    WriteCompoundFile(path, s.b);
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(path, u""), 0);
    EXPECT_EQ(reader.Positions().fonts, int32_t(secondFonts));
    EXPECT_EQ(reader.Positions().externalBooks, int32_t(firstSupBook));
    EXPECT_EQ(reader.Positions().secondLinkCursor, int32_t(firstSupBook));
    EXPECT_EQ(reader.Positions().windows, -1);
    EXPECT_EQ(reader.DocumentProperties().codePage, 1252);
    EXPECT_EQ(reader.DocumentProperties().dateBase, 1904);
    EXPECT_EQ(reader.StringExtractor(), nullptr);
    // No BoundSheet8: the sheet questions cannot be answered.
    try {
        reader.SheetCount();
        ADD_FAILURE();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 8008);
    }
}

// Cut and mutated copies of a real workbook stream, plain and encrypted: every
// outcome is a result or a CsException, never a crash or a read out of bounds.
TEST(XlBinaryReader, CutAndMutatedStreamsFailCleanly) {
    TempFolder tmp;
    const std::string path = tmp / "book.xls";
    for (const char* source : {"fixtures/sheet/sheet_numfmt.xls", "fixtures/encrypted/enc_xor_sheet_numfmt.xls",
                               "fixtures/encrypted/enc_capi_sheet_formulas.xls"}) {
        SCOPED_TRACE(source);
        const std::u16string password = std::string(source).find("xor") != std::string::npos ? u"secret" : u"Lumora1";
        const std::vector<uint8_t> whole = ReadCompoundStream(source);
        ASSERT_GT(whole.size(), 1000u);
        // Cut inside the globals: the scan cannot finish. Cut inside a sheet: the
        // globals open and the walk over the records stops at the cut.
        for (size_t cut : {size_t(0), size_t(3), size_t(20), size_t(21), size_t(200)}) {
            WriteCompoundFile(path, std::vector<uint8_t>(whole.begin(), whole.begin() + cut));
            EXPECT_NE(OpenCode(path, password), 0) << cut;
        }
        for (size_t cut : {whole.size() / 2, whole.size() - 5}) {
            WriteCompoundFile(path, std::vector<uint8_t>(whole.begin(), whole.begin() + cut));
            const int32_t rc = OpenCode(path, password);
            EXPECT_TRUE(rc == 0 || rc == 15) << cut << " " << rc;
        }
        uint32_t seed = 12345;
        for (int round = 0; round < 60; ++round) {
            std::vector<uint8_t> bad = whole;
            for (int k = 0; k < 4; ++k) {
                seed = seed * 1103515245u + 12345u;
                // Mostly the globals, where the scan reads, and a few anywhere.
                const size_t span = round % 3 == 0 ? bad.size() : std::min<size_t>(bad.size(), 3000);
                bad[(seed >> 8) % span] = uint8_t(seed >> 24);
            }
            WriteCompoundFile(path, bad);
            OpenCode(path, password);
        }
    }
}

}  // namespace
