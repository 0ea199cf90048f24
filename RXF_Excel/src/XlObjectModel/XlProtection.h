// Workbook, sheet-structure and file protection: the user-name records of write
// reservation (WriteAccess, FILESHARING, FILESHARING2), the encryption header
// (FILEPASS) and the two protection property sets the reader fills and the writer
// turns back into records. The one-flag and one-verifier records are generated.
#pragma once

#include <cstdint>

#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlRecord.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "base/oc/OcText.h"

// Holds one owned user name; a new one deletes the one before.
class XlUserNameRecord : public XlRecord {
public:
    using XlRecord::XlRecord;
    ~XlUserNameRecord() override { delete m_userName; }
    void SetUserName(XlString* name) {
        if (name != m_userName) delete m_userName;
        m_userName = name;
    }
    XlString* UserName() const { return m_userName; }

private:
    XlString* m_userName = nullptr;
};

class XlWriteAccess : public XlUserNameRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x005C;
    // The writer pads the name with spaces to this length.
    static constexpr int32_t kDefaultLength = 112;
    XlWriteAccess() : XlUserNameRecord(kRecordNumber, kDefaultLength, 9) {}
    explicit XlWriteAccess(const XlHeader& header) : XlUserNameRecord(header) {}
    void Accept(XlDataModelVisitor& visitor) override;
};

class XlFileSharingBase : public XlUserNameRecord {
public:
    using XlUserNameRecord::XlUserNameRecord;
    bool readOnlyRecommended = false;
    uint16_t verifier = 0;
    uint16_t userNameLength = 0;  // the character count as read
    // The user name's stored size plus 4, or 6 without a name.
    int32_t ComputeLength() const { return UserName() ? int32_t(UserName()->ComputeLength()) + 4 : 6; }
};

class XlFileSharing : public XlFileSharingBase {
public:
    static constexpr uint16_t kRecordNumber = 0x005B;
    XlFileSharing() : XlFileSharingBase(kRecordNumber, 6, 9) {}
    explicit XlFileSharing(const XlHeader& header) : XlFileSharingBase(header) {}
    void Accept(XlDataModelVisitor& visitor) override;
};

class XlFileSharing2 : public XlFileSharingBase {
public:
    static constexpr uint16_t kRecordNumber = 0x01A5;
    explicit XlFileSharing2(const XlHeader& header) : XlFileSharingBase(header) {}
    void Accept(XlDataModelVisitor& visitor) override;
};

// The encryption header. The writer writes the first three fields only.
class XlFilePass : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x002F;
    explicit XlFilePass(const XlHeader& header) : XlRecord(header) {}
    void Accept(XlDataModelVisitor& visitor) override;

    uint16_t encryptionType = 0xFFFF;  // 0 XOR obfuscation, 1 RC4; 0xFFFF none read
    uint16_t xorKey = 0xFFFF;
    uint16_t xorVerifier = 0xFFFF;
    uint8_t salt[16] = {};
    uint8_t encryptedVerifier[16] = {};
    uint8_t encryptedVerifierHash[22] = {};
    uint32_t hashLength = 0;  // 16 for standard RC4, the stored size for CryptoAPI
};

// Protection of the workbook's structure, windows and revision log.
class XlDocumentProtection : public XlObject {
public:
    bool structureProtected = false;
    bool windowsProtected = false;
    bool revisionsProtected = false;
    uint16_t verifier = 0;
    uint16_t revisionsVerifier = 0;

    void Reset() { *this = XlDocumentProtection(); }
};

// Write reservation and the last user: what the file-sharing records carry.
class XlFileProtection : public XlObject {
public:
    XlFileProtection() = default;
    XlFileProtection(const XlFileProtection& other) : XlObject() { *this = other; }
    XlFileProtection& operator=(const XlFileProtection& other);
    ~XlFileProtection() override { delete[] m_scratch; }

    int32_t protection = 0;  // non-zero: protection present
    bool writeProtected = false;
    bool readOnlyRecommended = false;
    uint16_t verifier = 0;
    OcText reservingUser;
    OcText lastUser;

    bool IsUnprotected() const;
    // Everything off, no reserving user, and the default last user.
    void Reset();

private:
    char16_t* m_scratch = nullptr;
};
