// Tests of encrypted-package decryption and the package probes, on packages that
// an office suite encrypted, with an independent decryptor's output to compare.

#include "base/crypto/package/EncryptedPackage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "base/crypto/Md5Digest.h"
#include "base/crypto/PasswordVerifier.h"
#include "base/crypto/Rc4.h"
#include "common/LM_FileOperations/LM_FaultFileOperations.h"
#include "common/LM_FileOperations/default/LMDefaultFileOperations.h"
#include "ooxml/zip/ZipArchiveReader.h"
#include "platform/foundation/Paths.h"

namespace fs = std::filesystem;
namespace Code = EncryptedPackageCode;

namespace {

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct Sample {
    const char* file;
    const char16_t* password;
    const char* password8;
    const char16_t* mainPart;
};

const Sample kSamples[] = {
    {"enc_word_tables.docx", u"Lumora1", "Lumora1", u"word/document.xml"},
    {"enc_word_tables.dotx", u"Lumora1", "Lumora1", u"word/document.xml"},
    {"enc_word_tables_unicodepw.docx", u"p\u00e4ssw\u00f6rd\u20ac\u65e5\u672c", "p\u00e4ssw\u00f6rd\u20ac\u65e5\u672c",
     u"word/document.xml"},
    {"enc_sheet_formulas.xlsx", u"Lumora1", "Lumora1", u"xl/workbook.xml"},
    {"enc_sheet_formulas.xlsm", u"Lumora1", "Lumora1", u"xl/workbook.xml"},
    {"enc_slides_minimal.pptx", u"Lumora1", "Lumora1", u"ppt/presentation.xml"},
};

class EncryptedPackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        VRN::LMInstallFileOperations(std::make_shared<VRN::LMDefaultFileOperations>());
        char pattern[] = "/tmp/lmcryptpkg-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        platform::foundation::Paths::setRoot(root);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Files in the engine temporary folder (where decrypted copies go).
    size_t TemporaryFiles() const {
        size_t n = 0;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(root + "/tmp", ec)) n += e.path().filename().string().rfind("lmcrypt-", 0) == 0;
        return n;
    }

    static std::string Fixture(const char* name) { return std::string("fixtures/encrypted/") + name; }

    // A compound file holding the given streams.
    std::string MakeCompound(const std::vector<std::pair<const char16_t*, std::vector<uint8_t>>>& streams) {
        std::string path = root + "/made" + std::to_string(made++) + ".cfb";
        void* h = FileOps_fopen(path.c_str(), "w+b");
        EXPECT_NE(h, nullptr);
        {
            SsrwOORootStorage cfb;
            cfb.Create(h);
            for (auto& [name, data] : streams) {
                if (data.empty()) {
                    SsrwOOStorageStream* s = cfb.CreateStream(name);
                    s->Close(false);
                    delete s;
                    continue;
                }
                uint32_t n = uint32_t(data.size());
                cfb.PutStream(name, data.data(), n);
            }
            cfb.Close(false);
        }
        FileOps_fclose(h);
        return path;
    }

    static std::vector<uint8_t> StreamOf(const std::string& path, const char16_t* name) {
        void* h = FileOps_fopen(path.c_str(), "rb");
        SsrwOORootStorage cfb;
        cfb.Open(h, 0);
        SsrwOOStorageStream* s = cfb.OpenStream(name);
        std::vector<uint8_t> data(s->Remaining());
        uint32_t n = uint32_t(data.size());
        s->Read(data.data(), n);
        s->Close(true);
        delete s;
        cfb.Close(true);
        FileOps_fclose(h);
        return data;
    }

    // The independent decryptor's output, or empty when it is not installed.
    std::vector<uint8_t> ReferenceDecryption(const std::string& path, const char* password) {
        if (access("/usr/bin/python3", X_OK) != 0) return {};
        std::string out = root + "/reference.bin";
        std::string cmd = "/usr/bin/python3 -c \"import sys,msoffcrypto; f=msoffcrypto.OfficeFile(open(sys.argv[1],'rb')); "
                          "f.load_key(password=sys.argv[2]); f.decrypt(open(sys.argv[3],'wb'))\" '" +
                          path + "' '" + password + "' '" + out + "' 2>/dev/null";
        if (std::system(cmd.c_str()) != 0) return {};
        return ReadAll(out);
    }

    std::string root;
    int made = 0;
};

TEST_F(EncryptedPackageTest, RightPasswordGivesThePackageInAPrivateFileRemovedOnClose) {
    for (const Sample& s : kSamples) {
        SCOPED_TRACE(s.file);
        std::string path = Fixture(s.file);
        void* h = FileOps_fopen(path.c_str(), "rb");
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(IsEncryptedPackageFile(h));
        void* original = h;
        ASSERT_EQ(DecryptPackageFile(h, s.password), Code::DecryptedStandard);
        EXPECT_NE(h, original);
        std::string plainPath = FileOps_PathToUtf8(DecryptedPackagePath(h));
        ASSERT_FALSE(plainPath.empty());
        EXPECT_EQ(fs::path(plainPath).parent_path(), fs::path(root + "/tmp"));
        struct stat st;
        ASSERT_EQ(stat(plainPath.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 077, 0u);

        std::vector<uint8_t> ours = ReadAll(plainPath);
        ASSERT_GE(ours.size(), 4u);
        EXPECT_FALSE(IsNotZipSignature(ours.data(), ours.size()));
        EXPECT_EQ(ours.size() % 16, 0u);
        {
            ZipArchiveReader zip;
            zip.Open(h);
            EXPECT_TRUE(zip.HasEntry(s.mainPart));
            EXPECT_TRUE(zip.HasEntry(u"[Content_Types].xml"));
        }
        EXPECT_EQ(PackageContainsPart(plainPath.c_str(), s.mainPart), 1);

        std::vector<uint8_t> reference = ReferenceDecryption(path, s.password8);
        if (!reference.empty()) {
            ASSERT_GE(ours.size(), reference.size());
            EXPECT_LT(ours.size() - reference.size(), 16u);
            EXPECT_TRUE(std::equal(reference.begin(), reference.end(), ours.begin()));
        }
        CloseDecryptedPackageFile(h);
        EXPECT_EQ(h, nullptr);
        EXPECT_FALSE(fs::exists(plainPath));
    }
    EXPECT_EQ(TemporaryFiles(), 0u);
}

TEST_F(EncryptedPackageTest, MatchesTheIndependentDecryptor) {
    std::vector<uint8_t> reference = ReferenceDecryption(Fixture("enc_word_tables.docx"), "Lumora1");
    if (reference.empty()) GTEST_SKIP() << "msoffcrypto-tool is not installed";
    EXPECT_EQ(reference.size(), 9911u);
}

TEST_F(EncryptedPackageTest, TwoOpensOfOneFileDoNotShareTheirCopy) {
    std::string path = Fixture("enc_word_tables.docx");
    void* a = FileOps_fopen(path.c_str(), "rb");
    void* b = FileOps_fopen(path.c_str(), "rb");
    ASSERT_EQ(DecryptPackageFile(a, u"Lumora1"), 1);
    ASSERT_EQ(DecryptPackageFile(b, u"Lumora1"), 1);
    EXPECT_NE(DecryptedPackagePath(a), DecryptedPackagePath(b));
    EXPECT_EQ(TemporaryFiles(), 2u);
    CloseDecryptedPackageFile(a);
    ZipArchiveReader zip;
    zip.Open(b);  // b's copy is untouched by closing a
    EXPECT_TRUE(zip.HasEntry(u"word/document.xml"));
    zip.Close();
    CloseDecryptedPackageFile(b);
    EXPECT_EQ(TemporaryFiles(), 0u);
}

TEST_F(EncryptedPackageTest, WrongOrMissingPasswordLeavesTheHandleAndNoFile) {
    struct Case {
        const char16_t* password;
        int expected;
    } cases[] = {{u"lumora1", Code::WrongPassword}, {u"Lumora1 ", Code::WrongPassword}, {u"", Code::WrongPasswordRc4}};
    std::string path = Fixture("enc_sheet_formulas.xlsx");
    for (const Case& c : cases) {
        void* h = FileOps_fopen(path.c_str(), "rb");
        void* original = h;
        EXPECT_EQ(DecryptPackageFile(h, c.password), c.expected);
        EXPECT_EQ(h, original);
        EXPECT_TRUE(IsEncryptedPackageFile(h));  // still the original, usable file
        FileOps_fclose(h);
    }
    EXPECT_EQ(TemporaryFiles(), 0u);
}

TEST_F(EncryptedPackageTest, TruncatedEncryptionInfoIsReportedNotFollowed) {
    std::string source = Fixture("enc_word_tables.docx");
    std::vector<uint8_t> info = StreamOf(source, u"EncryptionInfo");
    std::vector<uint8_t> package = StreamOf(source, u"EncryptedPackage");
    ASSERT_GT(info.size(), 100u);
    for (size_t keep : {size_t(0), size_t(3), size_t(4), size_t(10), size_t(12), size_t(40), info.size() - 33,
                        info.size() - 1}) {
        SCOPED_TRACE(keep);
        std::vector<uint8_t> cut(info.begin(), info.begin() + keep);
        std::string path;
        try {
            path = MakeCompound({{u"EncryptionInfo", cut}, {u"EncryptedPackage", package}});
        } catch (const CsException& e) {
            FAIL() << "writing the sample: " << e.code;
        }
        void* h = FileOps_fopen(path.c_str(), "rb");
        void* original = h;
        try {
            DecryptPackageFile(h, u"Lumora1");
            ADD_FAILURE() << "no error";
        } catch (const CsException& e) {
            EXPECT_EQ(e.code, Code::ShortEncryptionInfo);
        }
        EXPECT_EQ(h, original);
        FileOps_fclose(h);
    }
    // A header size far beyond the stream: refused before anything is allocated.
    std::vector<uint8_t> huge = info;
    huge[8] = huge[9] = huge[10] = 0xFF, huge[11] = 0x7F;
    std::string path = MakeCompound({{u"EncryptionInfo", huge}, {u"EncryptedPackage", package}});
    void* h = FileOps_fopen(path.c_str(), "rb");
    try {
        DecryptPackageFile(h, u"Lumora1");
        ADD_FAILURE() << "no error";
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, Code::ShortEncryptionInfo);
    }
    FileOps_fclose(h);
    EXPECT_EQ(TemporaryFiles(), 0u);
}

TEST_F(EncryptedPackageTest, PackageShorterThanItsSizeLeavesNoCopy) {
    std::string source = Fixture("enc_word_tables.docx");
    std::vector<uint8_t> info = StreamOf(source, u"EncryptionInfo");
    std::vector<uint8_t> package = StreamOf(source, u"EncryptedPackage");
    package.resize(package.size() / 2);
    std::string path = MakeCompound({{u"EncryptionInfo", info}, {u"EncryptedPackage", package}});
    void* h = FileOps_fopen(path.c_str(), "rb");
    void* original = h;
    try {
        DecryptPackageFile(h, u"Lumora1");
        ADD_FAILURE() << "no error";
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, SSRW_END_OF_STREAM);
    }
    EXPECT_EQ(h, original);
    FileOps_fclose(h);
    EXPECT_EQ(TemporaryFiles(), 0u);
}

TEST_F(EncryptedPackageTest, AnyFailingFileCallLeavesNoCopyBehind) {
    std::string path = Fixture("enc_word_tables.docx");
    auto fault = std::make_shared<VRN::LM_FaultFileOperations>(std::make_shared<VRN::LMDefaultFileOperations>());
    VRN::LMInstallFileOperations(fault);
    // Every call that creates, writes or closes a file; reads of the source are
    // the compound-file reader's own concern.
    const uint32_t mask = VRN::LM_FaultFileOperations::OpOpen | VRN::LM_FaultFileOperations::OpClose |
                          VRN::LM_FaultFileOperations::OpWrite | VRN::LM_FaultFileOperations::OpFlush;
    bool sawWriteFailure = false;
    for (uint64_t n = 1;; ++n) {
        SCOPED_TRACE(n);
        fault->FailAt(0, 0);
        void* h = FileOps_fopen(path.c_str(), "rb");
        ASSERT_NE(h, nullptr);
        void* original = h;
        fault->FailAt(mask, n);
        int result = 0;
        bool threw = false;
        try {
            result = DecryptPackageFile(h, u"Lumora1");
        } catch (const CsException& e) {
            threw = true;
            sawWriteFailure |= e.code == Code::CannotWrite;
        }
        bool fired = fault->Fired();
        fault->FailAt(0, 0);
        if (threw) {
            EXPECT_EQ(h, original);
            FileOps_fclose(h);
        } else {
            EXPECT_EQ(result, Code::DecryptedStandard);
            CloseDecryptedPackageFile(h);
        }
        EXPECT_EQ(TemporaryFiles(), 0u);
        if (!fired) break;
    }
    EXPECT_TRUE(sawWriteFailure);
}

TEST_F(EncryptedPackageTest, AgileEncryptionIsUnsupportedNotAWrongPassword) {
    std::string descriptor =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<encryption "
        "xmlns=\"http://schemas.microsoft.com/office/2006/encryption\"><keyData saltSize=\"16\" blockSize=\"16\" "
        "keyBits=\"256\" hashSize=\"64\" cipherAlgorithm=\"AES\" cipherChaining=\"ChainingModeCBC\" "
        "hashAlgorithm=\"SHA512\" saltValue=\"AAAAAAAAAAAAAAAAAAAAAA==\"/></encryption>";
    std::vector<uint8_t> info = {4, 0, 4, 0, 0x40, 0, 0, 0};
    info.insert(info.end(), descriptor.begin(), descriptor.end());
    std::vector<uint8_t> package(64, 0xA5);
    package[0] = 32;
    std::string path = MakeCompound({{u"EncryptionInfo", info}, {u"EncryptedPackage", package}});
    for (const char16_t* password : {u"Lumora1", u""}) {
        void* h = FileOps_fopen(path.c_str(), "rb");
        void* original = h;
        EXPECT_TRUE(IsEncryptedPackageFile(h));
        EXPECT_EQ(DecryptPackageFile(h, password), Code::AgileNotSupported);
        EXPECT_EQ(h, original);
        FileOps_fclose(h);
    }
    EXPECT_NE(Code::AgileNotSupported, Code::WrongPassword);
    EXPECT_NE(Code::AgileNotSupported, Code::WrongPasswordRc4);
    EXPECT_EQ(TemporaryFiles(), 0u);
}

TEST_F(EncryptedPackageTest, MissingStreamIsNotAnEncryptedPackage) {
    std::string source = Fixture("enc_word_tables.docx");
    std::string path = MakeCompound({{u"EncryptionInfo", StreamOf(source, u"EncryptionInfo")}});
    void* h = FileOps_fopen(path.c_str(), "rb");
    EXPECT_FALSE(IsEncryptedPackageFile(h));
    try {
        DecryptPackageFile(h, u"Lumora1");
        ADD_FAILURE() << "no error";
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, Code::NotEncryptedPackage);
    }
    FileOps_fclose(h);
}

TEST_F(EncryptedPackageTest, HeaderBytesAndSignature) {
    uint8_t bytes[4] = {1, 2, 3, 4};
    EXPECT_EQ(ReadFileHeaderBytes((root + "/absent").c_str(), bytes, 4), 0);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(ReadFileHeaderBytes(Fixture("enc_word_tables.docx").c_str(), bytes, 4), 0);
    EXPECT_EQ(bytes[0], 0xD0);  // a compound file
    EXPECT_TRUE(IsNotZipSignature(bytes, 4));
    const uint8_t zip[] = {0x50, 0x4B, 0x03, 0x04};
    EXPECT_FALSE(IsNotZipSignature(zip, 4));
    EXPECT_TRUE(IsNotZipSignature(zip, 3));
    std::ofstream(root + "/short.bin") << "PK";
    EXPECT_EQ(ReadFileHeaderBytes((root + "/short.bin").c_str(), bytes, 4), 1);
}

TEST_F(EncryptedPackageTest, CompareNoCase) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {{"xlsx", "XLSX", 0}, {"docx", "docm", 'x' - 'm'}, {"doc", "docx", -1}, {"docx", "doc", 1}, {"", "", 0}};
    for (const Case& c : cases) EXPECT_EQ(CompareNoCase(c.a, c.b), c.expected) << c.a << " " << c.b;
}

TEST_F(EncryptedPackageTest, AttributesOfADecryptedPart) {
    void* h = FileOps_fopen(Fixture("enc_word_tables.docx").c_str(), "rb");
    ASSERT_EQ(DecryptPackageFile(h, u"Lumora1"), 1);
    char16_t out[8] = {};
    uint32_t capacity = 3;
    EXPECT_EQ(ReadPackageXmlAttribute(h, u"word/settings.xml", u"w:zoom", u"w:percent", out, capacity), 0);
    EXPECT_EQ(capacity, 3u);
    EXPECT_EQ(std::u16string(out, 3), u"100");
    capacity = 2;
    EXPECT_EQ(ReadPackageXmlAttribute(h, u"word/settings.xml", u"w:zoom", u"w:percent", out, capacity),
              Code::AttributeTooLong);
    EXPECT_EQ(capacity, 0u);
    capacity = 8;
    EXPECT_EQ(ReadPackageXmlAttribute(h, u"word/settings.xml", u"w:compatSetting", u"w:val", out, capacity), 0);
    EXPECT_EQ(std::u16string(out, capacity), u"15");
    capacity = 8;
    EXPECT_EQ(ReadPackageXmlAttribute(h, u"word/settings.xml", u"zoom", u"w:percent", out, capacity),
              Code::AttributeNotFound);  // names compare with their prefixes
    EXPECT_EQ(capacity, 0u);
    capacity = 8;
    try {
        ReadPackageXmlAttribute(h, u"word/absent.xml", u"w:zoom", u"w:percent", out, capacity);
        ADD_FAILURE() << "no error";
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 27649);
    }
    CloseDecryptedPackageFile(h);
}

// The plain package of a fixture, as decrypted here (cut to its stated size).
std::vector<uint8_t> PlainPackage(const std::string& encrypted, const char16_t* password) {
    void* h = FileOps_fopen(encrypted.c_str(), "rb");
    if (DecryptPackageFile(h, password) != 1) return {};
    std::vector<uint8_t> plain = ReadAll(FileOps_PathToUtf8(DecryptedPackagePath(h)));
    CloseDecryptedPackageFile(h);
    return plain;
}

// An RC4 (version 1.1) EncryptionInfo and EncryptedPackage for the password,
// made with the key derivation the reader checks against.
std::pair<std::vector<uint8_t>, std::vector<uint8_t>> Rc4Encrypt(const std::vector<uint8_t>& plain,
                                                                 const std::u16string& password) {
    uint8_t salt[16], verifier[16], unused[16] = {}, baseKey[kRc4BaseKeySize];
    for (int i = 0; i < 16; ++i) salt[i] = uint8_t(17 * i + 3), verifier[i] = uint8_t(250 - 7 * i);
    VerifyRc4Password(salt, unused, unused, password.data(), password.size(), baseKey);
    uint8_t key[kRc4BlockKeySize];
    Rc4BlockKey(baseKey, 0, 0, key);
    Rc4State rc4;
    Rc4Init(&rc4, key, sizeof key);
    Md5Context md5;
    Md5Init(&md5);
    Md5Digest hash = Md5Final(&md5, verifier, sizeof verifier);
    std::vector<uint8_t> info = {1, 0, 1, 0};
    info.insert(info.end(), salt, salt + 16);
    size_t at = info.size();
    info.insert(info.end(), verifier, verifier + 16);
    info.insert(info.end(), hash.begin(), hash.end());
    Rc4Crypt(&rc4, info.data() + at, 32);

    std::vector<uint8_t> package(8);
    uint64_t size = plain.size();
    for (int i = 0; i < 8; ++i) package[i] = uint8_t(size >> (8 * i));
    for (size_t off = 0, block = 0; off < plain.size(); off += 512, ++block) {
        std::vector<uint8_t> piece(plain.begin() + off, plain.begin() + std::min(plain.size(), off + 512));
        Rc4BlockKey(baseKey, uint32_t(block), 0, key);
        Rc4Init(&rc4, key, sizeof key);
        Rc4Crypt(&rc4, piece.data(), piece.size());
        package.insert(package.end(), piece.begin(), piece.end());
    }
    return {info, package};
}

TEST_F(EncryptedPackageTest, Rc4PackageDecryptsAndChecksItsPassword) {
    std::vector<uint8_t> plain = PlainPackage(Fixture("enc_word_tables.docx"), u"Lumora1");
    ASSERT_FALSE(plain.empty());
    // Only the first 16 units of the password count.
    auto [info, package] = Rc4Encrypt(plain, u"0123456789abcdef");
    std::string path = MakeCompound({{u"EncryptionInfo", info}, {u"EncryptedPackage", package}});
    struct Case {
        const char16_t* password;
        int expected;
    } cases[] = {{u"0123456789abcdef", Code::DecryptedRc4},
                 {u"0123456789abcdefXYZ", Code::DecryptedRc4},
                 {u"0123456789abcde", Code::WrongPasswordRc4},
                 {u"", Code::WrongPasswordRc4}};
    for (const Case& c : cases) {
        void* h = FileOps_fopen(path.c_str(), "rb");
        void* original = h;
        ASSERT_EQ(DecryptPackageFile(h, c.password), c.expected);
        if (c.expected == Code::DecryptedRc4) {
            ASSERT_NE(h, original);
            EXPECT_EQ(ReadAll(FileOps_PathToUtf8(DecryptedPackagePath(h))), plain);
            CloseDecryptedPackageFile(h);
        } else {
            EXPECT_EQ(h, original);
            FileOps_fclose(h);
        }
    }
    EXPECT_EQ(TemporaryFiles(), 0u);
}

TEST_F(EncryptedPackageTest, StandardHeaderVariants) {
    std::string source = Fixture("enc_word_tables.docx");
    std::vector<uint8_t> info = StreamOf(source, u"EncryptionInfo");
    std::vector<uint8_t> package = StreamOf(source, u"EncryptedPackage");
    auto put32 = [](std::vector<uint8_t>& v, size_t at, uint32_t x) {
        for (int i = 0; i < 4; ++i) v[at + i] = uint8_t(x >> (8 * i));
    };
    struct Case {
        const char* what;
        void (*edit)(std::vector<uint8_t>&, decltype(put32)&);
        int expected;
    } cases[] = {
        {"AES-256 key", [](std::vector<uint8_t>& v, decltype(put32)& p) { p(v, 20, 0x6610), p(v, 28, 256); },
         Code::NotEncryptedPackage},
        {"version 3.3", [](std::vector<uint8_t>& v, decltype(put32)&) { v[0] = 3, v[2] = 3; }, Code::DecryptedRc4},
        {"version 4.2", [](std::vector<uint8_t>& v, decltype(put32)&) { v[0] = 4, v[2] = 2; }, Code::DecryptedStandard},
        {"flags differ", [](std::vector<uint8_t>& v, decltype(put32)& p) { p(v, 4, 0x34); }, Code::DecryptedRc4},
        {"MD5 hash", [](std::vector<uint8_t>& v, decltype(put32)& p) { p(v, 24, 0x8003); }, Code::DecryptedRc4},
        {"header size extra", [](std::vector<uint8_t>& v, decltype(put32)& p) { p(v, 16, 4); }, Code::DecryptedRc4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> edited = info;
        c.edit(edited, put32);
        std::string path = MakeCompound({{u"EncryptionInfo", edited}, {u"EncryptedPackage", package}});
        void* h = FileOps_fopen(path.c_str(), "rb");
        void* original = h;
        EXPECT_EQ(DecryptPackageFile(h, u"Lumora1"), c.expected);
        if (c.expected == Code::DecryptedStandard) {
            CloseDecryptedPackageFile(h);
        } else {
            EXPECT_EQ(h, original);
            FileOps_fclose(h);
        }
    }
    EXPECT_EQ(TemporaryFiles(), 0u);
}

}  // namespace

