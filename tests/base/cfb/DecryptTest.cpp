// Decrypting stream reads: the XOR and RC4 transformations, the counter across
// ranges and seeks, and whole streams of password-protected documents compared
// with the digests a third-party decryptor gives (decrypt_peer.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CfbTestSupport.h"
#include "base/cfb/SsrwDecrypt.h"
#include "base/cfb/SsrwOO.h"
#include "base/crypto/PasswordVerifier.h"
#include "base/crypto/Rc4.h"
#include "base/crypto/Sha1.h"

using namespace cfbtest;

namespace {

// The keystream of one block, made independently of the state's cache.
std::vector<uint8_t> Keystream(const uint8_t* key, uint32_t variant, uint32_t block, uint32_t size) {
    uint8_t blockKey[kRc4BlockKeySize];
    Rc4BlockKey(key, block, variant, blockKey);
    Rc4State rc4;
    Rc4Init(&rc4, blockKey, sizeof blockKey);
    std::vector<uint8_t> out(size, 0);
    Rc4Crypt(&rc4, out.data(), size);
    return out;
}

const uint8_t kKeyA[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
const uint8_t kKeyB[20] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};

uint8_t Rotl3(uint8_t b) { return uint8_t((b << 3) | (b >> 5)); }

TEST(DecryptState, ModeNoneLeavesBytesAndIgnoresRange) {
    SsrwDecryptState st;
    st.SetRange(0, 100, 0);
    EXPECT_EQ(st.GetRangeEnd(), 0u);
    uint8_t b[4] = {1, 2, 3, 4};
    st.AfterRead(b, 4, 4);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[3], 4);
}

TEST(DecryptState, RangeCounterStartsPastTheHeader) {
    struct Case { int mode; uint32_t header; uint32_t counter; };
    for (const Case& c : {Case{4, 8, 112}, Case{4, 0, 100}, Case{1, 8, 108}, Case{3, 8, 108}}) {
        SsrwDecryptState st;
        st.SetKey(kKeyA, c.mode, 0);
        st.SetRange(100, 200, c.header);
        EXPECT_EQ(st.GetCounter(), c.counter) << "mode " << c.mode << " header " << c.header;
    }
}

TEST(DecryptState, XorSkipKeepsZeroAndKeyBytesInsideTheRangeOnly) {
    SsrwDecryptState st;
    st.SetKey(kKeyA, 2, 0);
    st.SetRange(18, 24, 0);
    // Bytes at stream positions 16..23; key byte of position p is kKeyA[p % 16].
    uint8_t b[8] = {0x55, 0x55, 0x00, kKeyA[3], 0x40, 0x41, 0x42, 0x43};
    st.AfterRead(b, 8, 24);  // the read ends exactly at the end of the range
    EXPECT_EQ(b[0], 0x55);   // before the range
    EXPECT_EQ(b[1], 0x55);
    EXPECT_EQ(b[2], 0x00);
    EXPECT_EQ(b[3], kKeyA[3]);
    EXPECT_EQ(b[4], 0x40 ^ kKeyA[4]);
    EXPECT_EQ(b[7], 0x43 ^ kKeyA[7]);
    EXPECT_EQ(st.GetCounter(), 24u);
}

TEST(DecryptState, XorRotateIndexesByRecordEndAndRunsPastIt) {
    SsrwDecryptState st;
    st.SetKey(kKeyA, 1, 0);
    st.SetRange(10, 13, 0);
    uint8_t b[5] = {0x81, 0x02, 0x03, 0x04, 0x05};
    st.AfterRead(b, 5, 15);
    for (uint32_t i = 0; i < 5; ++i) {
        uint8_t in = uint8_t(i == 0 ? 0x81 : i + 1);
        EXPECT_EQ(b[i], kKeyA[(10 + i - 10 + 13) % 16] ^ Rotl3(in)) << i;
    }
    EXPECT_EQ(st.GetCounter(), 15u);
    uint8_t after = 0x77;  // at or past the end nothing changes
    st.AfterRead(&after, 1, 16);
    EXPECT_EQ(after, 0x77);
}

TEST(DecryptState, XorRotateStopsAfterSeekToTheEnd) {
    SsrwDecryptState st;
    st.SetKey(kKeyA, 1, 0);
    st.SetRange(0, 100, 0);
    st.AfterSeek(0, 2, 500);
    EXPECT_EQ(st.GetRangeEnd(), 0u);
    uint8_t b = 0x12;
    st.AfterRead(&b, 1, 501);
    EXPECT_EQ(b, 0x12);
    st.SetRange(0, 100, 0);
    st.AfterRead(&b, 1, 1);
    EXPECT_NE(b, 0x12);
}

TEST(DecryptState, Rc4CounterCrossesIntoTheNextBlock) {
    for (uint32_t variant : {0u, uint32_t(kRc4VariantSha1)}) {
        SsrwDecryptState st;
        st.SetKey(kKeyA, 4, variant);
        st.SetRange(1020, 2000, 0);
        uint8_t b[10] = {};
        st.AfterRead(b, 10, 1030);
        std::vector<uint8_t> k0 = Keystream(kKeyA, variant, 0, 1024);
        std::vector<uint8_t> k1 = Keystream(kKeyA, variant, 1, 1024);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(b[i], k0[1020 + i]) << i;
        for (int i = 0; i < 6; ++i) EXPECT_EQ(b[4 + i], k1[i]) << i;
        EXPECT_EQ(st.GetCachedBlock(), 1);
        EXPECT_EQ(st.GetCounter(), 1030u);
    }
}

TEST(DecryptState, Rc4PositionUses512ByteBlocks) {
    SsrwDecryptState st;
    st.SetKey(kKeyA, 3, 0);
    st.SetRange(0, 2000, 0);
    std::vector<uint8_t> b(600, 0);
    st.AfterRead(b.data(), 600, 1100);  // positions 500..1099: blocks 0, 1 and 2
    std::vector<uint8_t> k0 = Keystream(kKeyA, 0, 0, 512), k1 = Keystream(kKeyA, 0, 1, 512),
                         k2 = Keystream(kKeyA, 0, 2, 512);
    EXPECT_EQ(b[0], k0[500]);
    EXPECT_EQ(b[12], k1[0]);
    EXPECT_EQ(b[523], k1[511]);
    EXPECT_EQ(b[524], k2[0]);
    EXPECT_EQ(st.GetCachedBlock(), 2);
}

TEST(DecryptState, NewKeyDropsTheCachedKeystream) {
    SsrwDecryptState st;
    st.SetKey(kKeyA, 4, 0);
    st.SetRange(0, 100, 0);
    uint8_t a = 0;
    st.AfterRead(&a, 1, 1);
    st.SetKey(kKeyB, 4, 0);
    st.SetRange(0, 100, 0);
    uint8_t b = 0;
    st.AfterRead(&b, 1, 1);
    EXPECT_EQ(a, Keystream(kKeyA, 0, 0, 1)[0]);
    EXPECT_EQ(b, Keystream(kKeyB, 0, 0, 1)[0]);
}

TEST(DecryptState, SeeksMoveOrDropTheCounter) {
    SsrwDecryptState st;
    st.SetKey(kKeyA, 4, 0);
    st.SetRange(100, 200, 0);
    st.AfterSeek(10, 1, 110);  // relative inside the range
    EXPECT_EQ(st.GetCounter(), 110u);
    std::vector<uint8_t> b(90, 0);
    st.AfterRead(b.data(), 90, 200);
    EXPECT_EQ(st.GetCounter(), 200u);
    st.AfterSeek(150, 0, 150);  // back into a record read to its end
    EXPECT_EQ(st.GetCounter(), 150u);
    st.AfterSeek(120, 0, 120);  // from the start while inside: decryption stops
    EXPECT_EQ(st.GetCounter(), 0u);
    EXPECT_EQ(st.GetRangeStart(), 0u);
    EXPECT_EQ(st.GetRangeEnd(), 0u);
}

// --- Whole streams of protected documents ---------------------------------

std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, sep)) out.push_back(part);
    return out;
}

std::vector<uint8_t> Hex(const std::string& s) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < s.size(); i += 2) out.push_back(uint8_t(std::stoul(s.substr(i, 2), nullptr, 16)));
    return out;
}

std::u16string Utf16(const std::string& utf8) {
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        uint8_t c = uint8_t(utf8[i]);
        uint32_t cp;
        if (c < 0x80) { cp = c; i += 1; }
        else if (c < 0xE0) { cp = ((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F); i += 2; }
        else { cp = ((c & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F); i += 3; }
        out.push_back(char16_t(cp));
    }
    return out;
}

std::string Sha1Hex(const uint8_t* p, size_t n) {
    Sha1Context c;
    Sha1Init(&c);
    Sha1Update(&c, p, n);
    uint8_t d[kSha1DigestSize];
    Sha1Final(&c, d);
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t b : d) { out += digits[b >> 4]; out += digits[b & 15]; }
    return out;
}

struct KeyInfo { uint8_t key[20] = {}; uint32_t variant = 0; };

// Key material from the verifier fields the fixture listing holds.
bool DeriveKey(const std::string& file, KeyInfo& out) {
    std::ifstream in("fixtures/encrypted/verifiers.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f = Split(line, ';');
        if (f.size() < 7 || f[0] != file) continue;
        std::u16string pw = Utf16(f[1]);
        std::vector<uint8_t> salt = Hex(f[4]), ver = Hex(f[5]), hash = Hex(f[6]);
        if (f[2] == "rc4") {
            out.variant = 0;
            return VerifyRc4Password(salt.data(), ver.data(), hash.data(), pw.data(), pw.size(), out.key) == 0;
        }
        out.variant = kRc4VariantSha1;
        return VerifyRc4CryptoApiPassword(salt.data(), ver.data(), hash.data(), pw.data(), pw.size(), out.key) == 0;
    }
    return false;
}

struct Reader {
    SsrwOOStorageStream* stream;
    SsrwDecryptState* state;
    std::vector<uint8_t>* out;
    void Read(uint32_t n) {
        size_t at = out->size();
        out->resize(at + n);
        uint32_t got = n;
        stream->Read(out->data() + at, got);
        ASSERT_EQ(got, n);
        state->AfterRead(out->data() + at, got, stream->Tell());
    }
};

// The word processor's streams: 512-byte blocks placed by the stream position,
// read in uneven pieces so that reads straddle blocks and the range start.
std::vector<uint8_t> ReadWordStream(SsrwOORootStorage& root, const char* name, uint32_t start, const KeyInfo& key) {
    std::unique_ptr<SsrwOOStorageStream> s(root.OpenStream(name));
    uint32_t size = std::unique_ptr<SsrwOOStatInfo>(s->GetStat())->GetSize();
    SsrwDecryptState st;
    st.SetKey(key.key, SsrwDecryptState::kRc4Position, key.variant);
    st.SetRange(start, size, 0);
    std::vector<uint8_t> out;
    Reader r{s.get(), &st, &out};
    static const uint32_t pieces[] = {1, 60, 13, 700, 512, 3, 1500, 97};
    for (size_t i = 0; out.size() < size; ++i) r.Read(std::min<uint32_t>(pieces[i % 8], size - uint32_t(out.size())));
    return out;
}

// The spreadsheet's Workbook stream, record by record as its reader walks it,
// written out as the peer writes it (the FILEPASS record blanked).
std::vector<uint8_t> ReadWorkbook(SsrwOORootStorage& root, const KeyInfo& key) {
    std::unique_ptr<SsrwOOStorageStream> s(root.OpenStream("Workbook"));
    uint32_t size = std::unique_ptr<SsrwOOStatInfo>(s->GetStat())->GetSize();
    SsrwDecryptState st;
    st.SetKey(key.key, SsrwDecryptState::kRc4Counter, key.variant);
    std::vector<uint8_t> out;
    Reader r{s.get(), &st, &out};
    bool steppedBack = false;
    while (out.size() + 4 <= size) {
        uint32_t at = uint32_t(out.size());
        r.Read(4);
        uint16_t type = uint16_t(out[at] | out[at + 1] << 8);
        uint16_t len = uint16_t(out[at + 2] | out[at + 3] << 8);
        uint32_t data = at + 4, end = data + len;
        switch (type) {
            case 0x2F:  // FILEPASS
                r.Read(len);
                std::fill(out.begin() + at, out.begin() + at + 2, 0);
                std::fill(out.begin() + data, out.end(), 0);
                break;
            case 0x809: case 0x194: case 0x195: case 0xE1: case 0x196: case 0x138:
                r.Read(len);
                break;
            case 0x85:  // BOUNDSHEET: its stream position stays plain
                r.Read(4);
                st.SetRange(data + 4, end, 0);
                r.Read(len - 4);
                break;
            default:
                st.SetRange(data, end, 0);
                if (len > 2) r.Read(2);
                r.Read(end - uint32_t(out.size()));
                if (!steppedBack && len > 8) {
                    // Step back into the record read to its end and read it again.
                    steppedBack = true;
                    s->Seek(int32_t(data + 3), 0);
                    st.AfterSeek(int32_t(data + 3), 0, s->Tell());
                    std::vector<uint8_t> again(len - 3);
                    uint32_t n = len - 3;
                    s->Read(again.data(), n);
                    st.AfterRead(again.data(), n, s->Tell());
                    EXPECT_TRUE(std::equal(again.begin(), again.end(), out.begin() + data + 3));
                }
        }
    }
    EXPECT_EQ(out.size(), size);
    return out;
}

TEST(DecryptPeer, WholeStreamsMatchTheThirdPartyDecryptor) {
    std::ifstream in("base/cfb/decrypt_peer.txt");
    ASSERT_TRUE(in) << "decrypt_peer.txt";
    std::map<std::string, std::map<std::string, std::pair<uint32_t, std::string>>> expected;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f = Split(line, ';');
        ASSERT_EQ(f.size(), 4u) << line;
        expected[f[0]][f[1]] = {uint32_t(std::stoul(f[2])), f[3]};
    }
    ASSERT_EQ(expected.size(), 8u);
    InstallDefaultFileOps();
    for (const auto& [file, streams] : expected) {
        SCOPED_TRACE(file);
        KeyInfo key;
        ASSERT_TRUE(DeriveKey(file, key));
        void* h = FileOps_fopen(("fixtures/encrypted/" + file).c_str(), "rb");
        ASSERT_NE(h, nullptr);
        SsrwOORootStorage root;
        root.Open(h, SSRW_READ);
        for (const auto& [stream, want] : streams) {
            SCOPED_TRACE(stream);
            std::vector<uint8_t> plain = stream == "Workbook" ? ReadWorkbook(root, key)
                                                              : ReadWordStream(root, stream.c_str(), want.first, key);
            ASSERT_GE(plain.size(), want.first);
            EXPECT_EQ(Sha1Hex(plain.data() + want.first, plain.size() - want.first), want.second);
        }
        root.Close(false);
        FileOps_fclose(h);
    }
}

// The stream decrypts by itself once given the key: RC4 with MD5 keys and with
// SHA-1 keys (the variant 0x8004 must reach the block-key derivation whole).
TEST(DecryptPeer, StorageStreamsDecryptTheirOwnReads) {
    struct Case {
        const char* file;
        const char* sha1;
    } cases[] = {
        {"enc_word_tables.doc", "7d0852d9405a244e82226dca116e0b3e185efa26"},
        {"enc_capi_word_tables.doc", "3a88e49b69155161e9583a1add0cce7fd3e32a38"},
    };
    InstallDefaultFileOps();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        KeyInfo key;
        ASSERT_TRUE(DeriveKey(c.file, key));
        void* h = FileOps_fopen((std::string("fixtures/encrypted/") + c.file).c_str(), "rb");
        ASSERT_NE(h, nullptr);
        SsrwOORootStorage root;
        root.Open(h, SSRW_READ);
        {
            std::unique_ptr<SsrwOOStorageStream> s(root.OpenStream("WordDocument"));
            uint32_t size = std::unique_ptr<SsrwOOStatInfo>(s->GetStat())->GetSize();
            s->SetDecryptionKey(key.key, SsrwDecryptState::kRc4Position, key.variant);
            s->SetDecryptionRange(68, size, 0);
            s->Seek(68, 0);
            std::vector<uint8_t> plain;
            while (plain.size() < size - 68) {
                uint32_t n = std::min<uint32_t>(777, size - 68 - uint32_t(plain.size()));
                size_t at = plain.size();
                plain.resize(at + n);
                s->Read(plain.data() + at, n);
                ASSERT_GT(n, 0u);
                plain.resize(at + n);
            }
            EXPECT_EQ(Sha1Hex(plain.data(), plain.size()), c.sha1);
        }
        root.Close(false);
        FileOps_fclose(h);
    }
}

TEST(DecryptPeer, WrongKeyGivesOtherBytes) {
    InstallDefaultFileOps();
    KeyInfo key;
    ASSERT_TRUE(DeriveKey("enc_word_tables.doc", key));
    key.key[0] ^= 1;
    void* h = FileOps_fopen("fixtures/encrypted/enc_word_tables.doc", "rb");
    ASSERT_NE(h, nullptr);
    SsrwOORootStorage root;
    root.Open(h, SSRW_READ);
    std::vector<uint8_t> plain = ReadWordStream(root, "WordDocument", 68, key);
    EXPECT_NE(Sha1Hex(plain.data() + 68, plain.size() - 68), "7d0852d9405a244e82226dca116e0b3e185efa26");
    root.Close(false);
    FileOps_fclose(h);
}

// --- XOR-obfuscated documents against the plain files they were made from ----

// The published 16-byte obfuscation array: password bytes padded, each XORed with
// a byte of the 16-bit XOR key and rotated right by one bit.
std::vector<uint8_t> XorArray(const std::string& utf8Password) {
    std::u16string pw = Utf16(utf8Password);
    uint16_t key = uint16_t(ComputePasswordVerifier(pw.data(), pw.size()) >> 16);
    static const uint8_t pad[15] = {0xBB, 0xFF, 0xFF, 0xBA, 0xFF, 0xFF, 0xB9, 0x80,
                                    0x00, 0xBE, 0x0F, 0x00, 0xBF, 0x0F, 0x00};
    std::vector<uint8_t> src;
    for (char16_t u : pw) src.push_back(uint8_t((u & 0xFF) ? (u & 0xFF) : (u >> 8)));
    if (src.size() > 15) src.resize(15);
    for (size_t i = 0; src.size() < 16; ++i) src.push_back(pad[i]);
    std::vector<uint8_t> out;
    for (size_t i = 0; i < 16; ++i) {
        uint8_t b = uint8_t(src[i] ^ (i % 2 == 0 ? (key & 0xFF) : (key >> 8)));
        out.push_back(uint8_t((b >> 1) | (b << 7)));
    }
    return out;
}

std::vector<uint8_t> PlainStream(const std::string& path, const char* name) {
    void* h = FileOps_fopen(path.c_str(), "rb");
    EXPECT_NE(h, nullptr) << path;
    if (!h) return {};
    SsrwOORootStorage root;
    root.Open(h, SSRW_READ);
    std::unique_ptr<SsrwOOStorageStream> s(root.OpenStream(name));
    std::vector<uint8_t> out(std::unique_ptr<SsrwOOStatInfo>(s->GetStat())->GetSize());
    uint32_t n = uint32_t(out.size());
    if (n) s->Read(out.data(), n);
    s.reset();
    root.Close(false);
    FileOps_fclose(h);
    return out;
}

TEST(DecryptXor, WordStreamsComeBackAsThePlainDocument) {
    InstallDefaultFileOps();
    struct Case { const char* file; const char* plain; const char* password; };
    for (const Case& c : {Case{"enc_xor_word_tables.doc", "word_tables.doc", "Lumora1"},
                          Case{"enc_xor_word_notes.doc", "word_notes.doc", "secret"}}) {
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> arr = XorArray(c.password);
        uint8_t key[20] = {};
        std::memcpy(key, arr.data(), 16);
        void* h = FileOps_fopen((std::string("fixtures/encrypted/") + c.file).c_str(), "rb");
        ASSERT_NE(h, nullptr);
        SsrwOORootStorage root;
        root.Open(h, SSRW_READ);
        for (const auto& [name, start] : {std::pair<const char*, uint32_t>{"WordDocument", 68}, {"1Table", 0}}) {
            SCOPED_TRACE(name);
            std::unique_ptr<SsrwOOStorageStream> s(root.OpenStream(name));
            uint32_t size = std::unique_ptr<SsrwOOStatInfo>(s->GetStat())->GetSize();
            SsrwDecryptState st;
            st.SetKey(key, SsrwDecryptState::kXorSkip, 0);
            st.SetRange(start, size, 0);
            std::vector<uint8_t> out;
            Reader r{s.get(), &st, &out};
            static const uint32_t pieces[] = {50, 1, 33, 900, 7};
            for (size_t i = 0; out.size() < size; ++i)
                r.Read(std::min<uint32_t>(pieces[i % 5], size - uint32_t(out.size())));
            std::vector<uint8_t> plain = PlainStream(std::string("fixtures/word/") + c.plain, name);
            ASSERT_EQ(out.size(), plain.size());
            EXPECT_TRUE(std::equal(out.begin() + start, out.end(), plain.begin() + start));
        }
        root.Close(false);
        FileOps_fclose(h);
    }
}

struct Record { uint16_t type; std::vector<uint8_t> data; };

std::vector<Record> Records(const std::vector<uint8_t>& s) {
    std::vector<Record> out;
    for (size_t i = 0; i + 4 <= s.size();) {
        uint16_t t = uint16_t(s[i] | s[i + 1] << 8), l = uint16_t(s[i + 2] | s[i + 3] << 8);
        if (i + 4 + l > s.size()) break;
        out.push_back({t, std::vector<uint8_t>(s.begin() + i + 4, s.begin() + i + 4 + l)});
        i += 4 + l;
    }
    return out;
}

TEST(DecryptXor, WorkbookRecordsComeBackAsThePlainWorkbook) {
    InstallDefaultFileOps();
    struct Case { const char* file; const char* plain; const char* password; };
    for (const Case& c : {Case{"enc_xor_sheet_formulas.xls", "sheet_formulas.xls", "Lumora1"},
                          Case{"enc_xor_sheet_numfmt.xls", "sheet_numfmt.xls", "secret"}}) {
        SCOPED_TRACE(c.file);
        // The rotating mode takes the array rotated left by 3, as the workbook reader hands it over.
        std::vector<uint8_t> arr = XorArray(c.password);
        uint8_t key[20] = {};
        for (int i = 0; i < 16; ++i) key[i] = Rotl3(arr[i]);
        void* h = FileOps_fopen((std::string("fixtures/encrypted/") + c.file).c_str(), "rb");
        ASSERT_NE(h, nullptr);
        SsrwOORootStorage root;
        root.Open(h, SSRW_READ);
        std::unique_ptr<SsrwOOStorageStream> s(root.OpenStream("Workbook"));
        uint32_t size = std::unique_ptr<SsrwOOStatInfo>(s->GetStat())->GetSize();
        SsrwDecryptState st;
        st.SetKey(key, SsrwDecryptState::kXorRotate, 0);
        std::vector<uint8_t> out;
        Reader r{s.get(), &st, &out};
        while (out.size() + 4 <= size) {
            uint32_t at = uint32_t(out.size());
            r.Read(4);
            uint16_t type = uint16_t(out[at] | out[at + 1] << 8);
            uint16_t len = uint16_t(out[at + 2] | out[at + 3] << 8);
            uint32_t data = at + 4, end = data + len;
            if (type == 0x809 || type == 0x2F || type == 0x194 || type == 0x195 || type == 0xE1 || type == 0x196 ||
                type == 0x138) {  // never obfuscated
                r.Read(len);
            } else if (type == 0x85) {
                r.Read(4);
                st.SetRange(data, end, 0);
                st.AfterSeek(4, 1, data + 4);  // the reader skips the plain position field
                r.Read(len - 4);
            } else {
                st.SetRange(data, end, 0);
                if (len > 1) r.Read(1);
                r.Read(end - uint32_t(out.size()));
            }
        }
        std::vector<Record> got = Records(out), want = Records(PlainStream(std::string("fixtures/sheet/") + c.plain, "Workbook"));
        got.erase(std::remove_if(got.begin(), got.end(), [](const Record& x) { return x.type == 0x2F; }), got.end());
        ASSERT_EQ(got.size(), want.size());
        size_t compared = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].type, want[i].type) << i;
            // Stream offsets moved by the inserted protection record.
            if (got[i].type == 0x85 || got[i].type == 0x20B || got[i].type == 0xFF) continue;
            EXPECT_EQ(got[i].data, want[i].data) << "record " << i << " type " << got[i].type;
            ++compared;
        }
        EXPECT_GT(compared, 100u);
        s.reset();
        root.Close(false);
        FileOps_fclose(h);
    }
}

}  // namespace
