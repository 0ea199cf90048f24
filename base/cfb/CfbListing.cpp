// Flat listing of a compound file and the password-protection probe of the
// three binary formats and encrypted OOXML packages.
#include "base/cfb/CfbListing.h"

#include <cstdio>
#include <cwchar>
#include <iterator>
#include <utf8cpp/utf8.h>

#include "base/cfb/SsrwInternal.h"
#include "base/core/ChByteOrder.h"
#include "common/LM_FileOperations/LM_FileOperations.h"

namespace {

std::string NameUtf8(const wchar_t* name) {
    std::u16string units;
    for (const wchar_t* p = name; *p; ++p) units.push_back(char16_t(uint32_t(*p) & 0xFFFF));
    std::string out;
    try {
        utf8::utf16to8(units.begin(), units.end(), std::back_inserter(out));
    } catch (...) {
        out.clear();
        for (char16_t u : units) {
            uint32_t c = (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u;
            utf8::append(char32_t(c), std::back_inserter(out));
        }
    }
    return out;
}

// Reads up to n bytes from the start of a stream of the root storage; 0 bytes when absent.
std::vector<uint8_t> Head(SsrwStorage* root, const wchar_t* name, uint32_t n) {
    std::vector<uint8_t> bytes;
    SsrwStream* st = nullptr;
    if (SsrwOpenStream(root, name, &st)) return bytes;
    bytes.resize(n);
    uint32_t got = n;
    SsrwStreamRead(st, bytes.data(), &got);
    bytes.resize(got);
    SsrwCloseStream(&st);
    return bytes;
}

bool HasChild(SsrwStorage* root, const wchar_t* name) {
    SsrwStat* list = nullptr;
    int32_t count = 0;
    if (SsrwStorageEnumerate(root, &list, &count)) return false;
    bool found = false;
    for (int32_t i = 0; i < count; ++i) found = found || std::wcscmp(list[i].name, name) == 0;
    if (list) SsrwFreeStatArray(&list, count);
    return found;
}

bool WorkbookHasFilePass(SsrwStorage* root, const wchar_t* name) {
    SsrwStream* st = nullptr;
    if (SsrwOpenStream(root, name, &st)) return false;
    bool found = false;
    // Within the globals substream FILEPASS comes right after the first BOF.
    for (int i = 0; i < 4096; ++i) {
        uint16_t type = 0, length = 0;
        if (SsrwReadUInt16(st, &type) || SsrwReadUInt16(st, &length)) break;
        if (type == 0x002F) {
            found = true;
            break;
        }
        if (type == 0x000A || SsrwStreamSeek(st, length, 1)) break;
    }
    SsrwCloseStream(&st);
    return found;
}

}  // namespace

std::string CfbClsidText(const SsrwClsid& c) {
    bool zero = c.data1 == 0 && c.data2 == 0 && c.data3 == 0;
    for (uint8_t b : c.data4) zero = zero && b == 0;
    if (zero) return "";
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", unsigned(c.data1),
                  unsigned(c.data2), unsigned(c.data3), c.data4[0], c.data4[1], c.data4[2], c.data4[3], c.data4[4],
                  c.data4[5], c.data4[6], c.data4[7]);
    return text;
}

SsrwResult CfbListEntries(SsrwFile* file, std::vector<CfbEntryInfo>* out) {
    if (!file || !out) return SSRW_INVALID;
    out->clear();
    SsrwStorage* root = nullptr;
    SsrwResult r = SsrwGetRootStorage(file, &root);
    if (r) return r;
    SsrwStat* rootStat = nullptr;
    if ((r = SsrwStorageGetStat(root, &rootStat))) return r;
    out->push_back({"", false, rootStat->size, rootStat->clsid});
    SsrwFreeStatArray(&rootStat, 1);
    // Explicit stack of open storages; each is closed once its children are listed.
    struct Pending {
        SsrwStorage* storage;
        std::string path;
    };
    std::vector<Pending> stack{{root, ""}};
    // Each storage entry is listed once, even when a damaged directory names it twice.
    std::vector<bool> listed(file->dir.size(), false);
    listed[0] = true;
    while (!stack.empty() && r == SSRW_OK) {
        Pending p = stack.back();
        stack.pop_back();
        SsrwStat* list = nullptr;
        int32_t count = 0;
        r = SsrwStorageEnumerate(p.storage, &list, &count);
        std::vector<Pending> children;
        for (int32_t i = 0; r == SSRW_OK && i < count; ++i) {
            std::string path = p.path.empty() ? NameUtf8(list[i].name) : p.path + "/" + NameUtf8(list[i].name);
            out->push_back({path, list[i].isStream != 0, list[i].size, list[i].clsid});
            if (!list[i].isStream) {
                SsrwStorage* child = nullptr;
                r = SsrwOpenStorage(p.storage, list[i].name, &child);
                if (r == SSRW_OK && child->entry < listed.size() && listed[child->entry]) {
                    SsrwCloseStorage(&child);
                    r = SSRW_BAD_DIRECTORY;
                } else if (r == SSRW_OK) {
                    listed[child->entry] = true;
                    children.push_back({child, path});
                }
            }
        }
        if (list) SsrwFreeStatArray(&list, count);
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
    // Storage handles still open are released when the file closes.
    return r;
}

SsrwResult CfbIsPasswordProtected(SsrwFile* file, bool* isProtected) {
    if (!file || !isProtected) return SSRW_INVALID;
    *isProtected = false;
    SsrwStorage* root = nullptr;
    SsrwResult r = SsrwGetRootStorage(file, &root);
    if (r) return r;
    if (HasChild(root, L"EncryptionInfo") && HasChild(root, L"EncryptedPackage")) {
        *isProtected = true;
        return SSRW_OK;
    }
    std::vector<uint8_t> fib = Head(root, L"WordDocument", 12);
    if (fib.size() >= 12 && (ChReadUInt16LE(fib.data() + 10) & 0x0100)) {
        *isProtected = true;
        return SSRW_OK;
    }
    if (WorkbookHasFilePass(root, L"Workbook") || WorkbookHasFilePass(root, L"Book")) {
        *isProtected = true;
        return SSRW_OK;
    }
    std::vector<uint8_t> user = Head(root, L"Current User", 16);
    if (user.size() >= 16 && ChReadUInt32LE(user.data() + 12) == 0xF3D1C4DFu) *isProtected = true;
    return SSRW_OK;
}

SsrwResult CfbDescribeFile(const char* path, std::vector<CfbEntryInfo>* entries, bool* isProtected) {
    if (!path || !entries || !isProtected) return SSRW_INVALID;
    void* handle = FileOps_fopen(path, "rb");
    if (!handle) return SSRW_CANNOT_ACCESS;
    SsrwFile* file = nullptr;
    SsrwResult r = SsrwOpenFile(handle, SSRW_READ, &file);
    if (r == SSRW_OK) {
        r = CfbListEntries(file, entries);
        if (r == SSRW_OK) r = CfbIsPasswordProtected(file, isProtected);
        SsrwCloseFile(&file);
    }
    FileOps_fclose(handle);
    return r;
}
