// A compound file's storages and streams as one flat list, and whether the
// document inside is password-protected: what `lumora open --streams` prints.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/cfb/SsrwLib.h"

struct CfbEntryInfo {
    std::string path;  // names from the root joined with '/', UTF-8; "" for the root
    bool isStream = false;
    uint64_t size = 0;
    SsrwClsid clsid;
};

// Every entry below the root storage, storages before their contents, in the
// library's enumeration order; the root itself comes first with path "".
SsrwResult CfbListEntries(SsrwFile* file, std::vector<CfbEntryInfo>* out);

// Whether the document is protected with a password: an encrypted OOXML package
// ("EncryptionInfo" and "EncryptedPackage"), a Word document whose file
// information block is marked encrypted, a workbook with a FILEPASS record
// before its first EOF, or a presentation whose current-user record carries the
// encrypted token.
SsrwResult CfbIsPasswordProtected(SsrwFile* file, bool* isProtected);

// Opens the file at path (UTF-8) read-only through the engine file functions
// and answers both of the above.
SsrwResult CfbDescribeFile(const char* path, std::vector<CfbEntryInfo>* entries, bool* isProtected);

// "00020906-0000-0000-C000-000000000046"; "" for the zero class id.
std::string CfbClsidText(const SsrwClsid& clsid);
