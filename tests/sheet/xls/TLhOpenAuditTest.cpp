// Opening a workbook through the filter: which bytes of an encrypted workbook
// stream stay in the clear and which are decrypted (XOR obfuscation, RC4 and RC4
// through the cryptographic API, each locked here by the test's own encryption),
// the password length each method checks, the file-sharing answers with the
// default password, and the load's exact progress reports, each of which can
// cancel the load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/core/ChByteOrder.h"
#include "base/crypto/Md5Digest.h"
#include "base/crypto/PasswordVerifier.h"
#include "base/crypto/Rc4.h"
#include "base/crypto/Sha1.h"
#include "tests/sheet/xls/TLhLoadTestSupport.h"
#include "tests/sheet/xls/XlsTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace loadtest;
using namespace VRN::XlsFilter;
using xlstest::Biff8Bof;
using xlstest::Bytes;

namespace {

// --- workbooks made by hand ------------------------------------------------------------------

Bytes LabelSst(uint16_t row, uint16_t column, uint32_t index) {
    return Bytes().u16(row).u16(column).u16(15).u32(index);
}

// A shared string table of 8-bit strings.
Bytes Sst(const std::vector<std::string>& strings) {
    Bytes b;
    b.u32(uint32_t(strings.size())).u32(uint32_t(strings.size()));
    for (const std::string& s : strings) b.u16(uint32_t(s.size())).u8(0).str8(s);
    return b;
}

struct RecordAt {
    uint32_t position;
    uint16_t number;
    uint32_t length;
};

std::vector<RecordAt> RecordsOf(const std::vector<uint8_t>& stream) {
    std::vector<RecordAt> out;
    for (size_t at = 0; at + 4 <= stream.size();) {
        const uint16_t number = ChReadUInt16LE(stream.data() + at);
        const uint32_t length = ChReadUInt16LE(stream.data() + at + 2);
        out.push_back({uint32_t(at), number, length});
        at += 4 + length;
    }
    return out;
}

// --- locking a stream the way the format lays the encryption out --------------------------------

enum class Scheme { Xor, Rc4, CryptoApi };

const char* NameOf(Scheme s) { return s == Scheme::Xor ? "XOR" : s == Scheme::Rc4 ? "RC4" : "RC4 CryptoAPI"; }

// The FilePass payload of a scheme for a password, and what encrypting needs.
struct Lock {
    Scheme scheme = Scheme::Xor;
    std::vector<uint8_t> filePass;
    uint8_t xorArray[16] = {};
    uint8_t keyMaterial[20] = {};
};

// The key material is derived as the password checks derive it (the encrypted
// fixtures of other programs hold them to the format); salt and verifier are
// the test's own, the verifier and its hash encrypted with the key of block 0.
Lock MakeLock(Scheme scheme, const std::u16string& password) {
    Lock lock;
    lock.scheme = scheme;
    Bytes fp;
    if (scheme == Scheme::Xor) {
        fp.u16(0).u16(XlBinaryReader::CreateXorKey(password)).u16(XlBinaryReader::CreateXorVerifier(password));
        XlBinaryReader::CreateXorArray(password, lock.xorArray);
        lock.filePass = fp.b;
        return lock;
    }
    uint8_t salt[16], verifier[16], dummy[20] = {};
    for (int i = 0; i < 16; ++i) {
        salt[i] = uint8_t(0x31 * i + 7);
        verifier[i] = uint8_t(0xA0 + 3 * i);
    }
    uint8_t blockKey[16];
    Rc4State rc4;
    std::vector<uint8_t> sealed(verifier, verifier + 16);
    if (scheme == Scheme::Rc4) {
        VerifyRc4Password(salt, dummy, dummy, password.data(), password.size(), lock.keyMaterial);
        Rc4BlockKey(lock.keyMaterial, 0, 0, blockKey);
        Md5Context md5;
        Md5Init(&md5);
        const Md5Digest hash = Md5Final(&md5, verifier, 16);
        sealed.insert(sealed.end(), hash.begin(), hash.end());
    } else {
        VerifyRc4CryptoApiPassword(salt, dummy, dummy, password.data(), password.size(), lock.keyMaterial);
        Rc4BlockKey(lock.keyMaterial, 0, kRc4VariantSha1, blockKey);
        uint8_t hash[kSha1DigestSize];
        Sha1Short(verifier, 16, hash);
        sealed.insert(sealed.end(), hash, hash + kSha1DigestSize);
    }
    Rc4Init(&rc4, blockKey, 16);
    Rc4Crypt(&rc4, sealed.data(), sealed.size());
    const std::vector<uint8_t> saltBytes(salt, salt + 16);
    const std::vector<uint8_t> sealedVerifier(sealed.begin(), sealed.begin() + 16);
    const std::vector<uint8_t> sealedHash(sealed.begin() + 16, sealed.end());
    if (scheme == Scheme::Rc4) {
        fp.u16(1).u16(1).u16(1).raw(saltBytes).raw(sealedVerifier).raw(sealedHash);
    } else {
        // Header: flags, extra size, RC4, SHA-1, 128-bit key, provider type,
        // two reserved words and a provider name.
        Bytes header;
        header.u32(0x04).u32(0).u32(0x6801).u32(0x8004).u32(128).u32(1).u32(0).u32(0);
        for (char16_t c : std::u16string(u"Test provider")) header.u16(c);
        header.u16(0);
        fp.u16(1).u16(4).u16(2).u32(0x04).u32(uint32_t(header.b.size())).raw(header.b);
        fp.u32(16).raw(saltBytes).raw(sealedVerifier).u32(kSha1DigestSize).raw(sealedHash);
    }
    lock.filePass = fp.b;
    return lock;
}

uint8_t RotateRight3(uint8_t b) { return uint8_t((b >> 3) | (b << 5)); }

// Encrypts every payload after the FilePass record except those of the records
// the format stores in the clear, and the sheet position of each BoundSheet8.
// RC4 runs in 1024-byte blocks placed by the stream position, headers and clear
// bytes using up their share of the key stream; XOR obfuscation counts its
// array index from the payload start plus the payload end.
void Encrypt(std::vector<uint8_t>& stream, const Lock& lock) {
    static const uint16_t kClear[] = {0x0809, 0x002F, 0x0194, 0x0195, 0x00E1, 0x0196, 0x0138};
    std::vector<uint8_t> keystream;
    if (lock.scheme != Scheme::Xor) {
        keystream.assign((stream.size() / 1024 + 1) * 1024, 0);
        for (size_t block = 0; block * 1024 < keystream.size(); ++block) {
            uint8_t key[16];
            Rc4BlockKey(lock.keyMaterial, uint32_t(block), lock.scheme == Scheme::CryptoApi ? kRc4VariantSha1 : 0,
                        key);
            Rc4State rc4;
            Rc4Init(&rc4, key, 16);
            Rc4Crypt(&rc4, keystream.data() + block * 1024, 1024);
        }
    }
    bool after = false;
    for (const RecordAt& r : RecordsOf(stream)) {
        const bool clear = std::find(std::begin(kClear), std::end(kClear), r.number) != std::end(kClear);
        const uint32_t payload = r.position + 4, end = payload + r.length;
        if (after && !clear) {
            for (uint32_t p = payload + (r.number == 0x0085 ? 4 : 0); p < end; ++p) {
                if (lock.scheme == Scheme::Xor)
                    stream[p] = RotateRight3(uint8_t(stream[p] ^ lock.xorArray[(p - payload + end) % 16]));
                else
                    stream[p] ^= keystream[p];
            }
        }
        if (r.number == 0x002F) after = true;
    }
}

// A text long enough for its record to cross a 1024-byte block.
std::string LongText() {
    std::string s;
    for (int i = 0; i < 1500; ++i) s += char('a' + i % 26);
    return s;
}

// One worksheet: A1 the long shared string, A2 2.5, B2 the short string. The
// globals put the records the format never encrypts after the FilePass record.
std::vector<uint8_t> LockableWorkbook(const std::vector<uint8_t>& filePass, const Bytes& extraGlobals = Bytes()) {
    Bytes globals;
    globals.record(0x002F, filePass);
    globals.record(0x0194, Bytes().u32(0x01020304).u32(0x05060708).u32(0x090A0B0C));
    globals.record(0x0195, Bytes().u16(0x1122).u16(0x3344).u16(0x5566));
    globals.record(0x00E1, Bytes().u16(0x04B0));
    globals.record(0x0196, Bytes().u32(0xCAFEF00D).u16(0xBEEF).u32(7));
    globals.record(0x0138, Bytes().u32(0x13572468).u16(0x9ABC));
    globals.record(0x0042, Bytes().u16(1200));
    globals.raw(extraGlobals.b);
    globals.record(0x00FC, Sst({LongText(), "short"}));
    Bytes body;
    body.record(0x0208, Row(0)).record(0x0208, Row(1));
    body.record(0x00FD, LabelSst(0, 0, 0)).record(0x0203, Number(1, 0, 2.5, 15)).record(0x00FD, LabelSst(1, 1, 1));
    return Workbook(globals, {{"Locked", 0, body}});
}

class OpenAudit : public HandMadeBooks {};

std::string TextAt(const Book& book, int row, int column) {
    TCellData d(row, column);
    if (!book.wb->GetSheet(0)->GetCell(d) || d.m_value.m_nType != kValueString) return "?";
    return Utf8(*book.wb->GetStringTable().GetString(d.m_value.m_nString));
}

void ExpectLockedWorkbookLoaded(const Book& book) {
    ASSERT_EQ(book.wb->GetSheetCount(), 1);
    EXPECT_EQ(Utf8(book.wb->GetSheet(0)->GetName()), "Locked");
    EXPECT_EQ(TextAt(book, 0, 0), LongText());
    EXPECT_EQ(TextAt(book, 1, 1), "short");
    TCellData a2(1, 0);
    ASSERT_TRUE(book.wb->GetSheet(0)->GetCell(a2));
    EXPECT_EQ(a2.m_value.m_dNumber, 2.5);
}

// --- which bytes are decrypted ----------------------------------------------------------------

struct SchemeCase {
    Scheme scheme;
    const char16_t* password;
};

const SchemeCase kSchemes[] = {
    {Scheme::Xor, u"Lumora1"},
    {Scheme::Rc4, u"Lumora1"},
    {Scheme::CryptoApi, u"p\u00e4ssw\u00f6rd\u20ac"},
};

// The whole stream read in one piece, and every record read from its header,
// from its payload start and from the middle of its payload, gives back the
// bytes before encryption: headers, the clear records and the sheet positions
// pass through, every other payload is decrypted wherever a read starts.
TEST_F(OpenAudit, EncryptedStreamsReadBackAsTheirPlainBytesFromAnyPosition) {
    for (const SchemeCase& c : kSchemes) {
        SCOPED_TRACE(NameOf(c.scheme));
        const Lock lock = MakeLock(c.scheme, c.password);
        const std::vector<uint8_t> plain = LockableWorkbook(lock.filePass);
        std::vector<uint8_t> locked = plain;
        Encrypt(locked, lock);
        ASSERT_NE(locked, plain);
        XlBinaryReader reader;
        ASSERT_EQ(reader.Open(Write(locked), c.password), 0);
        XlWorkbookStream* stream = reader.Stream();
        ASSERT_TRUE(stream->Decrypts());

        std::vector<uint8_t> whole(plain.size());
        uint32_t n = uint32_t(whole.size());
        stream->Seek(0, 0);
        stream->Read(whole.data(), n);
        ASSERT_EQ(n, plain.size());
        EXPECT_EQ(whole, plain);

        for (const RecordAt& r : RecordsOf(plain)) {
            SCOPED_TRACE(r.number);
            for (uint32_t from : {r.position, r.position + 4, r.position + 4 + r.length / 2 + 1}) {
                const uint32_t to = r.position + 4 + r.length;
                if (from >= to) continue;
                std::vector<uint8_t> got(to - from);
                uint32_t count = uint32_t(got.size());
                stream->Seek(int32_t(from), 0);
                stream->Read(got.data(), count);
                ASSERT_EQ(count, got.size());
                EXPECT_EQ(got, std::vector<uint8_t>(plain.begin() + from, plain.begin() + to)) << "from " << from;
            }
        }
        reader.Close();

        Book book;
        ASSERT_EQ(Load(book, Write(locked), c.password), kLoaded);
        ExpectLockedWorkbookLoaded(book);
    }
}

// Encrypted streams cut short anywhere, or with bytes changed (record lengths
// among them, which move where payloads are decrypted), give a code or a load,
// never a crash; the intact stream still loads.
TEST_F(OpenAudit, DamagedEncryptedStreamsFailOrLoadWithoutCrashing) {
    for (const SchemeCase& c : kSchemes) {
        SCOPED_TRACE(NameOf(c.scheme));
        const Lock lock = MakeLock(c.scheme, c.password);
        std::vector<uint8_t> good = LockableWorkbook(lock.filePass);
        Encrypt(good, lock);
        for (size_t cut = 4; cut < good.size(); cut += 97) {
            Book book;
            Load(book, Write(std::vector<uint8_t>(good.begin(), good.begin() + long(cut))), c.password);
        }
        uint32_t seed = 4242;
        for (int round = 0; round < 40; ++round) {
            std::vector<uint8_t> bad = good;
            for (int k = 0; k < 3; ++k) {
                seed = seed * 1103515245u + 12345u;
                bad[(seed >> 8) % bad.size()] = uint8_t(seed >> 24);
            }
            Book book;
            Load(book, Write(bad), c.password);
        }
        Book book;
        ASSERT_EQ(Load(book, Write(good), c.password), kLoaded);
        ExpectLockedWorkbookLoaded(book);
    }
}

// A compound file whose "Workbook" entry is a storage holds no workbook stream.
TEST_F(OpenAudit, AWorkbookStorageInsteadOfAStreamIsRefused) {
    const std::string path = m_tmp / "storage.xls";
    void* h = FileOps_fopen(path.c_str(), "w+b");
    ASSERT_NE(h, nullptr);
    {
        SsrwOORootStorage root;
        root.Create(h);
        std::unique_ptr<SsrwOOStorage> storage(root.CreateStorage(u"Workbook"));
        storage.reset();
        root.Close(false);
    }
    FileOps_fclose(h);
    Book book;
    EXPECT_EQ(Load(book, path), 8004);
}

// --- how much of the password each method checks -------------------------------------------------

// RC4 and RC4 CryptoAPI take the first 16 units of a longer password; XOR
// obfuscation gives any password of 16 units or more verifier and key 0.
TEST_F(OpenAudit, LongPasswordsCountTheirFirstSixteenUnits) {
    const std::u16string longer = u"abcdefghijklmnopQRST";
    const std::u16string first16 = longer.substr(0, 16);
    for (Scheme scheme : {Scheme::Rc4, Scheme::CryptoApi}) {
        SCOPED_TRACE(NameOf(scheme));
        const Lock lock = MakeLock(scheme, first16);
        std::vector<uint8_t> stream = LockableWorkbook(lock.filePass);
        Encrypt(stream, lock);
        const std::string path = Write(stream);
        const struct {
            std::u16string password;
            int32_t result;
        } cases[] = {
            {longer, 0},
            {first16, 0},
            {first16 + u"other tail", 0},
            {u"abcdefghijklmnoX" + longer.substr(16), XlBinaryReader::kWrongPassword},
            {longer.substr(0, 15), XlBinaryReader::kWrongPassword},
        };
        for (const auto& k : cases) {
            XlBinaryReader reader;
            EXPECT_EQ(reader.Open(path, k.password), k.result) << k.password.size();
        }
        Book book;
        ASSERT_EQ(Load(book, path, longer), kLoaded);
        ExpectLockedWorkbookLoaded(book);
    }

    // The XOR FilePass of a long password stores zeros; the array still comes
    // from the first 16 characters.
    const Lock lock = MakeLock(Scheme::Xor, longer);
    ASSERT_EQ(lock.filePass, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0}));
    std::vector<uint8_t> stream = LockableWorkbook(lock.filePass);
    Encrypt(stream, lock);
    const std::string path = Write(stream);
    for (const std::u16string& same : {longer, first16, first16 + u"x"}) {
        Book book;
        ASSERT_EQ(Load(book, path, same), kLoaded) << same.size();
        ExpectLockedWorkbookLoaded(book);
    }
    XlBinaryReader reader;
    EXPECT_EQ(reader.Open(path, longer.substr(0, 15)), XlBinaryReader::kWrongPassword);
}

// --- the file-sharing answers --------------------------------------------------------------------

// Locked with the default password, a workbook of any method opens without a
// password given: the check succeeds with the default password and keeps it for
// the load, and the write reservation read from the decrypted globals is answered.
TEST_F(OpenAudit, TheDefaultPasswordOpensEveryMethodAndIsKept) {
    const std::u16string fallback = TLhFilter::DefaultPassword();
    const uint16_t modify = uint16_t(ComputePasswordVerifier(lmstring(u"modify")) & 0xFFFF);
    Bytes sharing;
    sharing.record(0x0086, Bytes()).record(0x005B, Bytes().u16(1).u16(modify).u16(3).u8(0).str8("Ann"));
    for (Scheme scheme : {Scheme::Xor, Scheme::Rc4, Scheme::CryptoApi}) {
        SCOPED_TRACE(NameOf(scheme));
        const Lock lock = MakeLock(scheme, fallback);
        std::vector<uint8_t> stream = LockableWorkbook(lock.filePass, sharing);
        Encrypt(stream, lock);
        const std::string path = Write(stream);
        void* file = FileOps_fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        TLhFilter filter;
        bool reserved = false, readOnly = false;
        EXPECT_EQ(filter.GetProtectionInfo(&file, reserved, readOnly), 0);
        EXPECT_EQ(filter.GetPassword(), lmstring(fallback));
        EXPECT_TRUE(reserved);
        EXPECT_TRUE(readOnly);
        EXPECT_TRUE(filter.CheckWritePassword(file, u"modify"));
        EXPECT_FALSE(filter.CheckWritePassword(file, u"Modify"));
        Book book;
        filter.Load(file, *book.wb, nullptr);
        ExpectLockedWorkbookLoaded(book);
        FileOps_fclose(file);
    }
}

// A workbook locked with a password of its own: without one the answer is -1
// and no password is kept; with a wrong one -2; with the right one 0. An
// unknown method, asked without a password, fails with the code of the second
// opening (the default password makes the reader look at the FilePass record).
TEST_F(OpenAudit, FileSharingAnswersForMissingWrongAndUnknownLocks) {
    const Lock lock = MakeLock(Scheme::Rc4, u"Lumora1");
    std::vector<uint8_t> stream = LockableWorkbook(lock.filePass);
    Encrypt(stream, lock);
    const std::string rc4 = Write(stream);
    const std::string unknown = Write(LockableWorkbook(Bytes().u16(7).u16(0).u16(0).b));
    const struct {
        const std::string* path;
        std::u16string password;
        int32_t result;  // or the code thrown
        bool thrown;
    } cases[] = {
        {&rc4, u"", XlBinaryReader::kNoPassword, false},
        {&rc4, u"Lumora2", XlBinaryReader::kWrongPassword, false},
        {&rc4, u"Lumora1", 0, false},
        {&unknown, u"", 8006, true},
        {&unknown, u"any", 8006, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path == &rc4 ? "RC4 " : "unknown ") + std::to_string(c.password.size()));
        void* file = FileOps_fopen(c.path->c_str(), "rb");
        ASSERT_NE(file, nullptr);
        TLhFilter filter;
        filter.SetPassword(lmstring(c.password));
        bool reserved = true, readOnly = true;
        try {
            EXPECT_EQ(filter.GetProtectionInfo(&file, reserved, readOnly), c.result);
            EXPECT_FALSE(c.thrown);
        } catch (const CsException& e) {
            EXPECT_TRUE(c.thrown);
            EXPECT_EQ(e.code, c.result);
        }
        EXPECT_FALSE(reserved);
        EXPECT_FALSE(readOnly);
        EXPECT_EQ(filter.GetPassword(), lmstring(c.password));
        FileOps_fclose(file);
    }
}

// Setting a shorter password clears what the longer one left in the narrowed bytes.
TEST(OpenAuditPassword, ANewPasswordReplacesEveryNarrowedByte) {
    TLhFilter filter;
    filter.SetPassword(u"abcdefghijklmnopqrstu");
    filter.SetPassword(u"x\u4100");
    std::vector<uint8_t> want(16, 0);
    want[0] = 'x';
    want[1] = 0x41;
    EXPECT_EQ(std::vector<uint8_t>(filter.GetPasswordBytes(), filter.GetPasswordBytes() + 16), want);
    filter.SetPassword(u"");
    EXPECT_EQ(std::vector<uint8_t>(filter.GetPasswordBytes(), filter.GetPasswordBytes() + 16),
              std::vector<uint8_t>(16, 0));
}

// --- progress and cancellation ---------------------------------------------------------------

// Every report, counted; the report numbered cancelAt throws the cancellation.
class CountingProgress : public iTLhFilter::iTLhFilterProgress {
public:
    explicit CountingProgress(int cancelAt = -1) : m_cancelAt(cancelAt) {}
    void SetProgress(unsigned percent) override {
        values.push_back(percent);
        if (int(values.size()) - 1 == m_cancelAt) throw CsException(0);
    }
    void SetStatusMessage(const CsString&) override {}
    std::vector<unsigned> values;

private:
    int m_cancelAt;
};

// Three sheets: a worksheet of two row blocks (64 cells in the first), a chart
// sheet, and a worksheet of three shared strings.
std::vector<uint8_t> ThreeSheetWorkbook() {
    Bytes globals;
    globals.record(0x00FC, Sst({"one", "two", "three", "four"}));
    Bytes first;
    for (uint16_t r = 0; r < 32; ++r) first.record(0x0208, Row(r));
    for (uint16_t r = 0; r < 32; ++r) first.record(0x0203, Number(r, 0, r, 15)).record(0x0203, Number(r, 1, -r, 15));
    for (uint16_t r = 32; r < 40; ++r) first.record(0x0208, Row(r));
    for (uint16_t r = 32; r < 40; ++r) first.record(0x0203, Number(r, 0, r, 15)).record(0x0203, Number(r, 1, -r, 15));
    Bytes chart;
    chart.record(0x0055, Bytes().u16(10));
    Bytes third;
    for (uint16_t r = 0; r < 3; ++r) third.record(0x0208, Row(r));
    for (uint16_t r = 0; r < 3; ++r) third.record(0x00FD, LabelSst(r, 2, r + 1u));
    return Workbook(globals, {{"Numbers", 0, first}, {"Chart", 2, chart}, {"Texts", 0, third}});
}

// 0 to 7 for the fixed steps, 7 + 20 i / 4 for the four shared strings, 28,
// 29, 30, then the base 31 (70 / 3 = 23 points a sheet), the first sheet's
// report after its 50th cell and after each of its two blocks, its end 54, the
// chart sheet's end 77, the last sheet's block and end 100, and the final 100.
TEST_F(OpenAudit, EveryProgressReportInOrderAndEachOneCancels) {
    const std::string path = Write(ThreeSheetWorkbook());
    const std::vector<unsigned> schedule = {0,  1,  2,  3,  4,  5,  6,  7,  7,  12, 17, 22,  28, 29,
                                            30, 31, 31, 31, 31, 54, 77, 77, 100, 100};
    void* file = FileOps_fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    TLhFilter filter;
    {
        Book book;
        CountingProgress log;
        filter.Load(file, *book.wb, &log);
        EXPECT_EQ(log.values, schedule);
        ASSERT_EQ(book.wb->GetSheetCount(), 3);
        EXPECT_EQ(book.wb->GetSheet(1)->GetSheetKind(), 1);
        TCellData c(2, 2);
        ASSERT_TRUE(book.wb->GetSheet(2)->GetCell(c));
        EXPECT_EQ(Utf8(*book.wb->GetStringTable().GetString(c.m_value.m_nString)), "four");
    }
    for (size_t cancelAt = 0; cancelAt < schedule.size(); ++cancelAt) {
        Book book;
        CountingProgress cancelling{int(cancelAt)};
        int32_t code = kLoaded;
        try {
            filter.Load(file, *book.wb, &cancelling);
        } catch (const CsException& e) {
            code = e.code;
        }
        EXPECT_EQ(code, 0) << cancelAt;
        // Nothing is reported after the cancellation.
        EXPECT_EQ(cancelling.values.size(), cancelAt + 1);
    }
    // The same handle loads the whole workbook after every cancelled load.
    Book book;
    CountingProgress log;
    filter.Load(file, *book.wb, &log);
    EXPECT_EQ(log.values, schedule);
    FileOps_fclose(file);
}

}  // namespace
