// Writing a workbook back encrypted: a FILEPASS renewed for the password (fresh
// salt and verifier for RC4, the XOR key and verifier for obfuscation), and the
// workbook stream encrypted record by record exactly as the reader decrypts it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace VRN::XlsFilter {

class XlStreamEncryption {
public:
    // From the FILEPASS payload of the file opened with password: a payload of
    // the same method for the same password, with a new salt and verifier where
    // the method has them. A method the reader does not know: CsException 8006;
    // a payload too short for its method: 3002.
    XlStreamEncryption(const std::vector<uint8_t>& sourceFilePass, const std::u16string& password);
    ~XlStreamEncryption();
    XlStreamEncryption(const XlStreamEncryption&) = delete;
    XlStreamEncryption& operator=(const XlStreamEncryption&) = delete;

    const std::vector<uint8_t>& FilePass() const { return m_filePass; }

    // Encrypts the payloads of every record after the FILEPASS of a whole
    // workbook stream in place; records the format keeps in the clear and the
    // sheet position of each BoundSheet8 stay as they are. A stream without a
    // FILEPASS record after its BOF: CsException 3002.
    void EncryptStream(std::vector<uint8_t>& stream) const;

private:

    std::vector<uint8_t> m_filePass;
    int m_mode = 0;
    uint32_t m_variant = 0;
    uint8_t m_key[20] = {};
};

}  // namespace VRN::XlsFilter
