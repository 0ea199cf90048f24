// Decryption of OOXML packages held in compound files (Standard AES-128 and RC4)
// into private temporary files, and the package probes of the OOXML filters.
#include "base/crypto/package/EncryptedPackage.h"

#include <expat.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "base/crypto/Aes.h"
#include "base/crypto/CryptoWipe.h"
#include "base/crypto/PasswordVerifier.h"
#include "base/crypto/Rc4.h"
#include "base/crypto/Sha1.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "ooxml/zip/InputStream.h"
#include "ooxml/zip/ZipArchiveReader.h"
#include "platform/foundation/FileManager.h"

static_assert(sizeof(XML_Char) == sizeof(char16_t), "attribute probes need expat's UTF-16 build");

namespace {

namespace Code = EncryptedPackageCode;

// Handles DecryptPackageFile handed out, with the temporary files behind them.
std::mutex g_decryptedMutex;
std::map<void*, lmstring>& DecryptedFiles() {
    static std::map<void*, lmstring> files;
    return files;
}

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Reads exactly n bytes; a stream that holds fewer ends the call with 19 before
// anything is read or allocated.
void ReadExact(SsrwOOStream& stream, void* buffer, uint32_t n) {
    if (stream.Remaining() < n) throw CsException(Code::ShortEncryptionInfo);
    uint32_t count = n;
    stream.Read(buffer, count);
    if (count != n) throw CsException(Code::ShortEncryptionInfo);
}

struct StreamCloser {
    void operator()(SsrwOOStorageStream* s) const {
        s->Close(true);
        delete s;
    }
};
using StreamPtr = std::unique_ptr<SsrwOOStorageStream, StreamCloser>;

// A new owner-only file with a unique name in the engine's temporary folder,
// removed again unless Keep() is called.
class TemporaryPackage {
public:
    TemporaryPackage() {
        lmstring folder = FileOps_FilePath(FileOps_TemporaryFileNamed(lmstring(u"lmcrypt")));
        if (folder.empty()) throw CsException(CsError::CannotOpen);
        std::string made = platform::foundation::FileManager::makeTemporaryFile(FileOps_PathToUtf8(folder), "lmcrypt-");
        if (made.empty()) throw CsException(CsError::CannotOpen);
        m_path = FileOps_PathFromUtf8(made.c_str());
        m_utf8 = made;
        m_handle = FileOps_fopen(m_utf8.c_str(), "wb");
        if (!m_handle) {
            FileOps_DeleteFile(m_path);
            throw CsException(CsError::CannotOpen);
        }
    }
    ~TemporaryPackage() {
        CryptoWipe(m_pending.data(), m_pending.size());
        if (m_handle) FileOps_fclose(m_handle);
        if (!m_kept) FileOps_DeleteFile(m_path);
    }
    // Collects the plain bytes and writes them in large pieces.
    void Write(const uint8_t* bytes, size_t n) {
        m_pending.insert(m_pending.end(), bytes, bytes + n);
        if (m_pending.size() >= kPiece) Flush();
    }
    // Closes the written file and answers a read handle on it (owned by the caller).
    void* Finish() {
        Flush();
        int closed = FileOps_fclose(m_handle);
        m_handle = nullptr;
        if (closed != 0) throw CsException(Code::CannotWrite);
        void* reader = FileOps_fopen(m_utf8.c_str(), "r");
        if (!reader) throw CsException(CsError::CannotOpen);
        return reader;
    }
    void Keep() { m_kept = true; }
    const lmstring& Path() const { return m_path; }

private:
    static constexpr size_t kPiece = 64 * 1024;

    void Flush() {
        size_t n = m_pending.size();
        if (n && FileOps_fwrite(m_pending.data(), 1, n, m_handle) != n) {
            FileOps_fclose(m_handle);
            m_handle = nullptr;
            throw CsException(Code::CannotWrite);
        }
        CryptoWipe(m_pending.data(), n);
        m_pending.clear();
    }

    std::vector<uint8_t> m_pending;
    lmstring m_path;
    std::string m_utf8;
    void* m_handle = nullptr;
    bool m_kept = false;
};

// Finishes the temporary file and answers a read handle on it, remembered so
// that closing it removes the file.
void OpenFinishedCopy(void*& fileHandle, TemporaryPackage& temp) {
    void* reader = temp.Finish();
    {
        std::lock_guard<std::mutex> lock(g_decryptedMutex);
        DecryptedFiles()[reader] = temp.Path();
    }
    temp.Keep();
    fileHandle = reader;
}

uint64_t ReadPackageSize(SsrwOOStream& package) {
    uint8_t sizeBytes[8];
    if (package.Remaining() < 8) throw CsException(SSRW_END_OF_STREAM);
    uint32_t count = 8;
    package.Read(sizeBytes, count);
    uint64_t size = uint64_t(Le32(sizeBytes)) | uint64_t(Le32(sizeBytes + 4)) << 32;
    // Data that ends before the size it states would fail at its end; fail first.
    if (size > package.Remaining()) throw CsException(SSRW_END_OF_STREAM);
    return size;
}

void DecryptAesPackage(void*& fileHandle, SsrwOOStream& package, const uint8_t key[16]) {
    AesKeySchedule schedule;
    AesSetDecryptKey(&schedule, key, 128);
    uint64_t size = ReadPackageSize(package);
    TemporaryPackage temp;
    uint8_t block[16];
    for (uint64_t written = 0; written < size;) {
        uint32_t count = package.Remaining() < 16 ? package.Remaining() : 16;
        if (count == 0) throw CsException(SSRW_END_OF_STREAM);
        package.Read(block, count);
        AesDecrypt(&schedule, block, block);
        temp.Write(block, count);
        written += count;
    }
    CryptoWipe(block, sizeof block);
    CryptoWipe(&schedule, sizeof schedule);
    OpenFinishedCopy(fileHandle, temp);
}

void DecryptRc4Package(void*& fileHandle, SsrwOOStream& package, const uint8_t baseKey[kRc4BaseKeySize]) {
    uint64_t size = ReadPackageSize(package);
    TemporaryPackage temp;
    std::vector<uint8_t> block(512);
    uint32_t blockNumber = 0;
    for (uint64_t written = 0; written < size; ++blockNumber) {
        uint32_t count = package.Remaining() < 512 ? package.Remaining() : 512;
        if (count == 0) throw CsException(SSRW_END_OF_STREAM);
        package.Read(block.data(), count);
        uint8_t key[kRc4BlockKeySize];
        Rc4BlockKey(baseKey, blockNumber, 0, key);
        Rc4State state;
        Rc4Init(&state, key, sizeof key);
        Rc4Crypt(&state, block.data(), count);
        CryptoWipe(key, sizeof key);
        CryptoWipe(&state, sizeof state);
        temp.Write(block.data(), count);
        written += count;
    }
    CryptoWipe(block.data(), block.size());
    OpenFinishedCopy(fileHandle, temp);
}

// Standard key derivation (SHA-1, 50000 rounds, block 0) and verifier check.
int DeriveStandardKey(uint32_t keyBits, const uint8_t salt[16], const uint8_t encryptedVerifier[16],
                      const uint8_t encryptedVerifierHash[32], const lmstring& password, uint8_t keyOut[16]) {
    if (keyBits != 128) return Code::NotEncryptedPackage;
    Sha1Context ctx;
    Sha1Init(&ctx);
    Sha1Update(&ctx, salt, 16);
    std::vector<uint8_t> pw(password.size() * 2);
    for (size_t i = 0; i < password.size(); ++i) {
        pw[2 * i] = uint8_t(password[i]);
        pw[2 * i + 1] = uint8_t(password[i] >> 8);
    }
    Sha1Update(&ctx, pw.data(), pw.size());
    CryptoWipe(pw.data(), pw.size());
    uint8_t h[kSha1DigestSize];
    Sha1Final(&ctx, h);
    uint8_t round[4 + kSha1DigestSize];
    for (uint32_t i = 0; i < 50000; ++i) {
        round[0] = uint8_t(i), round[1] = uint8_t(i >> 8), round[2] = uint8_t(i >> 16), round[3] = uint8_t(i >> 24);
        std::memcpy(round + 4, h, kSha1DigestSize);
        Sha1Short(round, sizeof round, h);
    }
    std::memcpy(round, h, kSha1DigestSize);
    std::memset(round + kSha1DigestSize, 0, 4);
    Sha1Short(round, sizeof round, h);
    uint8_t x[64];
    std::memset(x, 0x36, sizeof x);
    for (size_t i = 0; i < kSha1DigestSize; ++i) x[i] ^= h[i];
    uint8_t derived[kSha1DigestSize];
    Sha1Init(&ctx);
    Sha1Update(&ctx, x, sizeof x);
    Sha1Final(&ctx, derived);

    AesKeySchedule schedule;
    AesSetDecryptKey(&schedule, derived, 128);
    uint8_t verifier[16], verifierHash[32], computed[kSha1DigestSize];
    AesDecrypt(&schedule, encryptedVerifier, verifier);
    AesDecrypt(&schedule, encryptedVerifierHash, verifierHash);
    AesDecrypt(&schedule, encryptedVerifierHash + 16, verifierHash + 16);
    Sha1Init(&ctx);
    Sha1Update(&ctx, verifier, sizeof verifier);
    Sha1Final(&ctx, computed);
    int result = std::memcmp(computed, verifierHash, kSha1DigestSize) == 0 ? Code::DecryptedStandard : Code::WrongPassword;
    if (result == Code::DecryptedStandard) std::memcpy(keyOut, derived, 16);
    CryptoWipe(h, sizeof h);
    CryptoWipe(round, sizeof round);
    CryptoWipe(x, sizeof x);
    CryptoWipe(derived, sizeof derived);
    CryptoWipe(&schedule, sizeof schedule);
    CryptoWipe(verifier, sizeof verifier);
    return result;
}

// The password the format prescribes for workbooks protected without a user password.
const char16_t kDefaultPassword[] = u"VelvetSweatshop";

int DecryptStandard(void*& fileHandle, SsrwOOStream& info, SsrwOOStream& package, uint16_t major, uint16_t minor,
                    const lmstring& password) {
    uint8_t head[8];
    ReadExact(info, head, 8);
    uint32_t flagsCopy = Le32(head), headerSize = Le32(head + 4);
    // The fields used sit in the first 32 bytes; the header size comes from the
    // file, so it is checked against what the stream holds before anything else.
    if (headerSize > info.Remaining()) throw CsException(Code::ShortEncryptionInfo);
    if (headerSize < 32) throw CsException(Code::ShortEncryptionInfo);
    std::vector<uint8_t> header(headerSize);
    ReadExact(info, header.data(), headerSize);
    uint8_t verifier[40], encryptedVerifierHash[32];
    ReadExact(info, verifier, sizeof verifier);
    ReadExact(info, encryptedVerifierHash, sizeof encryptedVerifierHash);

    const uint8_t* h = header.data();
    uint32_t flags = Le32(h), sizeExtra = Le32(h + 4), algorithm = Le32(h + 8), hashAlgorithm = Le32(h + 12),
             keyBits = Le32(h + 16), reserved2 = Le32(h + 28);
    bool supported = (major == 4 || minor == 2) && sizeExtra == 0 && flags == flagsCopy && (flags & 0x04) &&
                     (flags & 0x20) &&
                     ((algorithm == 0x660E && keyBits == 128) || (algorithm == 0x660F && keyBits == 192) ||
                      (algorithm == 0x6610 && keyBits == 256)) &&
                     hashAlgorithm == 0x8004 && reserved2 == 0 && Le32(verifier) == 16 && Le32(verifier + 36) == 20;
    if (!supported) return Code::DecryptedRc4;

    lmstring used = password.empty() ? lmstring(kDefaultPassword) : password;
    uint8_t key[16];
    int result = DeriveStandardKey(keyBits, verifier + 4, verifier + 20, encryptedVerifierHash, used, key);
    if (!used.empty()) CryptoWipe(used.data(), used.size() * sizeof(char16_t));
    if (result == Code::WrongPassword && password.empty()) return Code::WrongPasswordRc4;
    if (result != Code::DecryptedStandard) return result;
    try {
        DecryptAesPackage(fileHandle, package, key);
    } catch (...) {
        CryptoWipe(key, sizeof key);
        throw;
    }
    CryptoWipe(key, sizeof key);
    return result;
}

int DecryptRc4(void*& fileHandle, SsrwOOStream& info, SsrwOOStream& package, const lmstring& password) {
    uint8_t fields[48];
    ReadExact(info, fields, sizeof fields);
    char16_t units[16] = {};
    size_t n = password.size() < 16 ? password.size() : 16;
    for (size_t i = 0; i < n; ++i) units[i] = password[i];
    uint8_t baseKey[kRc4BaseKeySize];
    int verified = VerifyRc4Password(fields, fields + 16, fields + 32, units, n, baseKey);
    CryptoWipe(units, sizeof units);
    if (verified != 0) {
        CryptoWipe(baseKey, sizeof baseKey);
        return Code::WrongPasswordRc4;
    }
    try {
        DecryptRc4Package(fileHandle, package, baseKey);
    } catch (...) {
        CryptoWipe(baseKey, sizeof baseKey);
        throw;
    }
    CryptoWipe(baseKey, sizeof baseKey);
    return Code::DecryptedRc4;
}

}  // namespace

int ReadFileHeaderBytes(const char* path, uint8_t* buffer, size_t n) {
    void* f = FileOps_fopen(path, "r");
    if (!f) return 0;
    size_t got = FileOps_fread(buffer, 1, n, f);
    FileOps_fclose(f);
    return got < n ? 1 : 0;
}

bool IsNotZipSignature(const uint8_t* bytes, size_t n) {
    return n < 4 || bytes[0] != 0x50 || bytes[1] != 0x4B || bytes[2] != 0x03 || bytes[3] != 0x04;
}

int CompareNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        if (*a == 0 && *b == 0) return 0;
        if (*a == 0) return -1;
        if (*b == 0) return 1;
        signed char fa = static_cast<signed char>(*a | 0x20), fb = static_cast<signed char>(*b | 0x20);
        if (fa != fb) return fa - fb;
    }
}

bool IsEncryptedPackageFile(void* fileHandle) {
    SsrwOORootStorage root;
    root.Open(fileHandle, 0);
    bool both = root.Contains(u"EncryptionInfo") && root.Contains(u"EncryptedPackage");
    root.Close(true);
    return both;
}

int PackageContainsPart(const char* path, const lmstring& partName) {
    void* f = FileOps_fopen(path, "r");
    if (!f) return 0;
    struct Closer {
        void* f;
        ~Closer() { FileOps_fclose(f); }
    } closer{f};
    ZipArchiveReader reader;
    reader.Open(f);
    return reader.HasEntry(partName) ? 1 : 0;
}

int DecryptPackageFile(void*& fileHandle, const lmstring& password) {
    // The plain copy's handle; the caller's handle is swapped for it only once the
    // compound file over the caller's handle is closed.
    void* produced = nullptr;
    int result;
    {
        SsrwOORootStorage root;
        root.Open(fileHandle, 0);
        struct RootCloser {
            SsrwOORootStorage& root;
            ~RootCloser() { root.Close(true); }
        } rootCloser{root};
        if (!root.Contains(u"EncryptionInfo") || !root.Contains(u"EncryptedPackage"))
            throw CsException(Code::NotEncryptedPackage);
        StreamPtr info(root.OpenStream(u"EncryptionInfo"));
        StreamPtr package(root.OpenStream(u"EncryptedPackage"));

        uint8_t version[4];
        ReadExact(*info, version, 4);
        uint16_t major = uint16_t(version[0] | version[1] << 8), minor = uint16_t(version[2] | version[3] << 8);
        if (major == 1 && minor == 1)
            result = DecryptRc4(produced, *info, *package, password);
        else if (major == 4 && minor == 4)
            result = Code::AgileNotSupported;
        else
            result = DecryptStandard(produced, *info, *package, major, minor, password);
    }
    if (produced) {
        CloseDecryptedPackageFile(fileHandle);
        fileHandle = produced;
    }
    return result;
}

void CloseDecryptedPackageFile(void*& fileHandle) {
    if (!fileHandle) return;
    lmstring path;
    {
        std::lock_guard<std::mutex> lock(g_decryptedMutex);
        auto it = DecryptedFiles().find(fileHandle);
        if (it != DecryptedFiles().end()) {
            path = it->second;
            DecryptedFiles().erase(it);
        }
    }
    FileOps_fclose(fileHandle);
    fileHandle = nullptr;
    if (!path.empty()) FileOps_DeleteFile(path);
}

lmstring DecryptedPackagePath(void* fileHandle) {
    std::lock_guard<std::mutex> lock(g_decryptedMutex);
    auto it = DecryptedFiles().find(fileHandle);
    return it == DecryptedFiles().end() ? lmstring() : it->second;
}

namespace {

struct AttributeSearch {
    int result = Code::AttributeNotFound;
    uint32_t capacity = 0;
    uint32_t length = 0;
    const char16_t* element = nullptr;
    const char16_t* attribute = nullptr;
    char16_t* output = nullptr;
};

bool SameName(const XML_Char* a, const char16_t* b) {
    const char16_t* x = reinterpret_cast<const char16_t*>(a);
    while (*x && *x == *b) ++x, ++b;
    return *x == *b;
}

void XMLCALL OnStartElement(void* userData, const XML_Char* name, const XML_Char** attributes) {
    auto* s = static_cast<AttributeSearch*>(userData);
    if (s->result != Code::AttributeNotFound || !attributes || !attributes[0]) return;
    if (!SameName(name, s->element)) return;
    for (const XML_Char** a = attributes; a[0]; a += 2) {
        if (!SameName(a[0], s->attribute)) continue;
        const char16_t* v = reinterpret_cast<const char16_t*>(a[1]);
        uint32_t n = 0;
        while (n < s->capacity && v[n]) {
            s->output[n] = v[n];
            ++n;
        }
        s->result = (n < s->capacity || v[n] == 0) ? 0 : Code::AttributeTooLong;
        s->length = n;
        return;
    }
}

}  // namespace

int ReadPackageXmlAttribute(void* fileHandle, const lmstring& partName, const char16_t* elementName,
                            const char16_t* attributeName, char16_t* output, uint32_t& capacity) {
    ZipArchiveReader reader;
    reader.Open(fileHandle);
    ZipEntryInfo entry = reader.FindEntry(partName);
    std::shared_ptr<VRN::InputStream> stream = reader.OpenEntryStream(partName, false);
    if (entry.uncompressedSize == 0 || !stream) {
        capacity = 0;
        return Code::AttributeNotFound;
    }
    AttributeSearch search;
    search.capacity = capacity;
    search.element = elementName;
    search.attribute = attributeName;
    search.output = output;
    std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate(nullptr), XML_ParserFree);
    if (!parser) throw CsException(Code::CannotWrite);
    XML_SetUserData(parser.get(), &search);
    XML_SetStartElementHandler(parser.get(), OnStartElement);
    // The part is parsed in pieces, so its declared size never sets an allocation;
    // it must still match what the entry holds.
    constexpr uint32_t kPiece = 64 * 1024;
    uint32_t total = 0;
    for (;;) {
        void* buffer = XML_GetBuffer(parser.get(), kPiece);
        if (!buffer) throw CsException(Code::CannotWrite);
        uint32_t got = stream->Read(buffer, kPiece);
        total += got;
        if (total > entry.uncompressedSize) throw CsException(Code::BadPart);
        bool last = got == 0;
        if (XML_ParseBuffer(parser.get(), int(got), last) != XML_STATUS_OK) throw CsException(Code::BadPart);
        if (last) break;
    }
    if (total != entry.uncompressedSize) throw CsException(Code::BadPart);
    capacity = search.result == 0 ? search.length : 0;
    return search.result;
}
