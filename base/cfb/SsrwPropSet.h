// Property-set streams of the compound-file library: typed values by property
// id in sections named by format id, read on first use and written back when the storage closes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/cfb/SsrwLib.h"

// A section holds at most this many properties and this many dictionary names:
// the Office applications write a few dozen at most, and the fixed bound keeps
// a damaged count from driving any allocation.
constexpr uint32_t kSsrwMaxProperties = 40;
constexpr uint32_t kSsrwMaxNames = 40;

// Value types (the published VT codes) this library reads, keeps or writes.
enum : uint16_t {
    SSRW_VT_EMPTY = 0,
    SSRW_VT_I2 = 2,
    SSRW_VT_I4 = 3,
    SSRW_VT_R8 = 5,
    SSRW_VT_BSTR = 8,
    SSRW_VT_ERROR = 10,
    SSRW_VT_BOOL = 11,
    SSRW_VT_I1 = 16,
    SSRW_VT_INT = 22,
    SSRW_VT_LPSTR = 30,
    SSRW_VT_FILETIME = 64,
    SSRW_VT_BLOB = 65,
    SSRW_VT_CF = 71,
};

// The code page under which strings and names are UTF-16 units.
constexpr uint16_t kSsrwUnicodeCodePage = 1200;

using SsrwFormatId = SsrwClsid;

// One typed value. Numbers live in the two words (I2 and BOOL in the low 16 bits
// of word0; R8 and FILETIME as word0 low, word1 high; CF keeps its clipboard
// format in word0). Strings, blobs and clipboard data own `bytes`: `size` counts
// the text's bytes without its terminator (which is always followed by two zero
// bytes), the blob's bytes, or the clipboard data after the format word.
struct SsrwPropVariant {
    uint16_t type = SSRW_VT_EMPTY;
    uint32_t word0 = 0;
    uint32_t word1 = 0;
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
};

// Copies what src owns into dst (whose own value is cleared first); 12 for a type
// this library does not hold.
SsrwResult SsrwPropVariantCopy(SsrwPropVariant* dst, const SsrwPropVariant* src);
// Frees what the value owns and empties it; 12 for an unknown type (emptied all the same).
SsrwResult SsrwPropVariantClear(SsrwPropVariant* value);
// A string value of n bytes (not counting a terminator), for the callers that keep text with zero bytes in it.
SsrwResult SsrwPropVariantSetString(SsrwPropVariant* value, const void* text, uint32_t n);

struct SsrwPropEntry {
    uint32_t id = 0;
    uint32_t offset = 0;  // in the section, as read
    SsrwPropVariant value;
};

struct SsrwDictEntry {
    char* name = nullptr;  // owned, NUL-terminated, 8-bit
    uint32_t id = 0;
};

struct SsrwPropSection {
    SsrwPropEntry props[kSsrwMaxProperties];
    uint32_t count = 0;
    SsrwFormatId formatId;
    SsrwStream* stream = nullptr;
    uint32_t offset = 0;
    int mode = SSRW_READ;
    SsrwDictEntry dict[kSsrwMaxNames];
    uint32_t dictCount = 0;
    bool changed = false;  // set, renamed or new: written when the storage closes

    SsrwPropSection() = default;
    SsrwPropSection(const SsrwPropSection&) = delete;
    SsrwPropSection& operator=(const SsrwPropSection&) = delete;
    ~SsrwPropSection();
    void Reset();
    // The code page held in property 1 (0 when there is none).
    uint16_t CodePage() const;
};

// Format ids of the three sets this library knows.
extern const SsrwFormatId kSsrwSummaryInformation;
extern const SsrwFormatId kSsrwDocumentSummaryInformation;
extern const SsrwFormatId kSsrwUserDefinedProperties;

// Set numbers of the single-value interface: 1 SummaryInformation, 2
// DocumentSummaryInformation, 3 user-defined. False for any other number.
bool SsrwFormatIdForSet(int set, SsrwFormatId* out);
bool SsrwSameFormatId(const SsrwFormatId& a, const SsrwFormatId& b);

// Parses the section of formatId out of a whole property-set stream. No such
// section leaves it empty (0). Sizes read from the bytes are checked against
// what remains before anything is copied: a value, name or list that runs past
// the end is not read (the value stays empty) and the result is 15; more than 40
// properties or dictionary names is 12.
SsrwResult SsrwParsePropertySection(const uint8_t* bytes, size_t size, const SsrwFormatId& formatId,
                                    SsrwPropSection* section);
// Lays out a property-set stream of one or two sections (second may be null):
// properties of type 0 or 10 are dropped first, with their names; a section
// without properties is left out. 12 for a value of a type that is not written.
SsrwResult SsrwSerializePropertySets(SsrwPropSection* first, SsrwPropSection* second, std::vector<uint8_t>* out);

// Sections of a storage. The handle is the caller's (SsrwClosePropertySection);
// the section belongs to the storage. When the storage closes first, the
// handle's section, file and storage become null (every use then answers 6).
struct SsrwPropSectionHandle {
    SsrwPropSection* section = nullptr;
    SsrwFile* file = nullptr;
    SsrwStorage* storage = nullptr;
};
SsrwResult SsrwOpenPropertySection(SsrwStorage* storage, const SsrwFormatId& formatId, SsrwPropSectionHandle** out);
SsrwResult SsrwClosePropertySection(SsrwPropSectionHandle** handle);
// Ids 4096 ("_PID_LINKBASE") and 4097 ("_PID_HLINKS") of the user-defined set
// stand for the property of that dictionary name.
SsrwResult SsrwPropGetValue(SsrwPropSection* section, uint32_t id, SsrwPropVariant* out);
SsrwResult SsrwPropSetValue(SsrwPropSectionHandle* handle, uint32_t id, const SsrwPropVariant* value);
SsrwResult SsrwPropSetName(SsrwPropSection* section, uint32_t id, const char* name);
// The index-th dictionary entry: its id and a copy of its name (SsrwFreeBuffer).
SsrwResult SsrwPropGetName(SsrwPropSection* section, uint32_t index, uint32_t* id, char** name);
uint32_t SsrwPropCount(const SsrwPropSection* section);
uint32_t SsrwPropNameCount(const SsrwPropSection* section);

// Writes the storage's loaded property sets back to their streams. Storage close
// calls it (through SsrwClosePropertySets) before the storage's children close.
SsrwResult SsrwFlushPropertySets(SsrwStorage* storage);
// Flushes, then forgets the storage's property-set bookkeeping; harmless when
// there is none. The storage close runs it first; its result ends the close.
SsrwResult SsrwClosePropertySets(SsrwStorage* storage);
// Forgets the bookkeeping without writing (a storage released unwritten).
void SsrwDiscardPropertySets(SsrwStorage* storage);

// Value kinds of the single-value interface.
enum : int {
    SSRW_KIND_I2 = 0,
    SSRW_KIND_I4 = 1,
    SSRW_KIND_STRING = 2,
    SSRW_KIND_TIME = 3,  // 32-bit seconds since 1970 (0: no time)
    SSRW_KIND_CF = 4,    // 32-bit size, 32-bit format, size - 4 data bytes
    SSRW_KIND_BOOL = 5,
    SSRW_KIND_BLOB = 6,  // 32-bit size, then the bytes
    SSRW_KIND_R8 = 7,    // answered only
};

// Single values of the file's root storage, set 1 to 3. A string is taken up to
// its NUL; SsrwSetPropertySized takes a string of exactly `size` bytes instead
// (UTF-16 text of a code-page 1200 set holds zero bytes).
SsrwResult SsrwSetProperty(SsrwFile* file, int set, uint32_t id, int kind, const void* bytes);
SsrwResult SsrwSetPropertySized(SsrwFile* file, int set, uint32_t id, int kind, const void* bytes, uint32_t size);
// The value in a new buffer (SsrwFreeBuffer): a string with two zero bytes after
// its text; *size (optional) gets the bytes before them, or the buffer's size.
SsrwResult SsrwGetProperty(SsrwFile* file, int set, uint32_t id, int* kind, void** bytes);
SsrwResult SsrwGetPropertySized(SsrwFile* file, int set, uint32_t id, int* kind, void** bytes, uint32_t* size);
void SsrwFreeBuffer(void* buffer);
