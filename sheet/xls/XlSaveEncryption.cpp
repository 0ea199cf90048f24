// The encryption side of the workbook password: renewing FILEPASS and encrypting
// the record payloads with the routines and the byte placement the reader
// decrypts with.
#include "sheet/xls/XlSaveEncryption.h"

#include <algorithm>
#include <cstring>
#include <random>

#include "base/cfb/SsrwDecrypt.h"
#include "base/core/ChByteOrder.h"
#include "base/core/CsException.h"
#include "base/core/Md5.h"
#include "base/crypto/CryptoWipe.h"
#include "base/crypto/PasswordVerifier.h"
#include "base/crypto/Rc4.h"
#include "base/crypto/Sha1.h"
#include "sheet/xls/XlBinaryReader.h"
#include "sheet/xls/XlWorkbookStream.h"

namespace VRN::XlsFilter {
namespace {

constexpr int32_t kMalformed = 3002;
constexpr uint16_t kBof = 0x0809;
constexpr uint16_t kFilePass = 0x002F;
constexpr uint16_t kBoundSheet = 0x0085;
// RC4 (MD5): type, version, salt, verifier, verifier hash.
constexpr size_t kRc4FilePassSize = 2 + 4 + 16 + 16 + 16;
// RC4 through the cryptographic API: type, version, flags, header size, then the
// header and salt size, salt, verifier, hash size and a 20-byte hash.
constexpr size_t kCryptoApiFixedSize = 2 + 4 + 4 + 4;
constexpr size_t kCryptoApiVerifierSize = 4 + 16 + 16 + 4 + 20;

void RandomBytes(uint8_t* out, size_t n) {
    std::random_device device;
    for (size_t i = 0; i < n; ++i) out[i] = uint8_t(device());
}

uint8_t RotateRight3(uint8_t b) { return uint8_t((b >> 3) | (b << 5)); }

}  // namespace

XlStreamEncryption::XlStreamEncryption(const std::vector<uint8_t>& source, const std::u16string& password) {
    if (source.size() < 2) throw CsException(kMalformed);
    const uint16_t type = ChReadUInt16LE(source.data());
    // The reader takes this many password units for the RC4 methods.
    const size_t units = std::min(password.size(), XlBinaryReader::kMaxPasswordLength);
    if (type == 0) {
        m_filePass.assign(6, 0);
        ChWriteUInt16LE(XlBinaryReader::CreateXorKey(password), m_filePass.data() + 2);
        ChWriteUInt16LE(XlBinaryReader::CreateXorVerifier(password), m_filePass.data() + 4);
        XlBinaryReader::CreateXorArray(password, m_key);
        m_mode = SsrwDecryptState::kXorRotate;
        return;
    }
    if (type != 1 || source.size() < 4) throw CsException(XlReaderError::UnknownEncryption);
    const uint16_t major = ChReadUInt16LE(source.data() + 2);
    uint8_t salt[16], verifier[16];
    RandomBytes(salt, sizeof salt);
    RandomBytes(verifier, sizeof verifier);
    uint8_t dummy[20] = {};
    uint8_t blockKey[kRc4BlockKeySize];
    Rc4State rc4;
    if (major == 1) {
        if (source.size() < kRc4FilePassSize) throw CsException(kMalformed);
        m_filePass.assign(source.begin(), source.begin() + kRc4FilePassSize);
        uint8_t baseKey[kRc4BaseKeySize];
        // The check writes the key of the salt and password whatever it answers.
        VerifyRc4Password(salt, dummy, dummy, password.data(), units, baseKey);
        std::memcpy(m_key, baseKey, sizeof baseKey);
        CryptoWipe(baseKey, sizeof baseKey);
        Rc4BlockKey(m_key, 0, 0, blockKey);
        Rc4Init(&rc4, blockKey, sizeof blockKey);
        uint8_t hash[16];
        Md5Context md5;
        Md5Init(&md5);
        Md5Update(&md5, verifier, sizeof verifier);
        Md5Final(hash, &md5);
        Rc4Crypt(&rc4, verifier, sizeof verifier);
        Rc4Crypt(&rc4, hash, sizeof hash);
        std::memcpy(m_filePass.data() + 6, salt, 16);
        std::memcpy(m_filePass.data() + 22, verifier, 16);
        std::memcpy(m_filePass.data() + 38, hash, 16);
        m_mode = SsrwDecryptState::kRc4Counter;
        m_variant = 0;
    } else if (major >= 2 && major <= 4) {
        if (source.size() < kCryptoApiFixedSize) throw CsException(kMalformed);
        const uint32_t headerSize = ChReadUInt32LE(source.data() + 10);
        if (headerSize > source.size() - kCryptoApiFixedSize ||
            source.size() - kCryptoApiFixedSize - headerSize < kCryptoApiVerifierSize)
            throw CsException(kMalformed);
        const size_t v = kCryptoApiFixedSize + headerSize;
        if (ChReadUInt32LE(source.data() + v + 36) != kSha1DigestSize) throw CsException(XlReaderError::UnknownEncryption);
        m_filePass.assign(source.begin(), source.begin() + long(v + kCryptoApiVerifierSize));
        VerifyRc4CryptoApiPassword(salt, dummy, dummy, password.data(), units, m_key);
        Rc4BlockKey(m_key, 0, kRc4VariantSha1, blockKey);
        Rc4Init(&rc4, blockKey, sizeof blockKey);
        uint8_t hash[kSha1DigestSize];
        Sha1Short(verifier, sizeof verifier, hash);
        Rc4Crypt(&rc4, verifier, sizeof verifier);
        Rc4Crypt(&rc4, hash, sizeof hash);
        ChWriteUInt32LE(16, m_filePass.data() + v);
        std::memcpy(m_filePass.data() + v + 4, salt, 16);
        std::memcpy(m_filePass.data() + v + 20, verifier, 16);
        std::memcpy(m_filePass.data() + v + 40, hash, kSha1DigestSize);
        m_mode = SsrwDecryptState::kRc4Counter;
        m_variant = kRc4VariantSha1;
    } else {
        throw CsException(XlReaderError::UnknownEncryption);
    }
    CryptoWipe(blockKey, sizeof blockKey);
    CryptoWipe(&rc4, sizeof rc4);
}

XlStreamEncryption::~XlStreamEncryption() { CryptoWipe(m_key, sizeof m_key); }

void XlStreamEncryption::EncryptStream(std::vector<uint8_t>& stream) const {
    const size_t size = stream.size();
    auto header = [&](size_t at, uint16_t& number, uint32_t& length) {
        number = ChReadUInt16LE(stream.data() + at);
        length = ChReadUInt16LE(stream.data() + at + 2);
    };
    uint16_t number = 0;
    uint32_t length = 0;
    if (size < 8) throw CsException(kMalformed);
    header(0, number, length);
    if (number != kBof) throw CsException(kMalformed);
    size_t pos = 4 + length;
    if (pos > size - 4) throw CsException(kMalformed);
    header(pos, number, length);
    if (number != kFilePass) throw CsException(kMalformed);
    pos += 4 + length;

    SsrwDecryptState rc4;
    if (m_mode == SsrwDecryptState::kRc4Counter) rc4.SetKey(m_key, m_mode, m_variant);
    while (size >= 4 && pos <= size - 4) {
        header(pos, number, length);
        const uint32_t start = uint32_t(pos + 4);
        const uint32_t end = uint32_t(std::min(pos + 4 + length, size));
        pos += 4 + length;
        if (XlWorkbookStream::IsNeverEncrypted(number)) continue;
        const uint32_t from = number == kBoundSheet ? std::min(start + 4, end) : start;
        if (from >= end) continue;
        if (m_mode == SsrwDecryptState::kRc4Counter) {
            rc4.SetRange(start, end, 0);
            if (from > start) rc4.AfterSeek(int32_t(from - start), 1, from);
            rc4.AfterRead(stream.data() + from, end - from, end);
        } else {
            // The reader turns c into key ^ rotl3(c) with the key index counted
            // from the payload start plus the payload end.
            for (uint32_t p = from; p < end; ++p)
                stream[p] = RotateRight3(uint8_t(stream[p] ^ m_key[(p - start + end) % 16]));
        }
    }
}

}  // namespace VRN::XlsFilter
