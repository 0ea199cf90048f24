// The compound-file library: plain functions on opaque handles that open, walk,
// read, create and write compound files and answer numeric result codes; nothing here throws.
#pragma once

#include <cstddef>
#include <cstdint>

// Result codes of every operation; 0 is success, 7 is never used.
typedef int SsrwResult;
enum : int {
    SSRW_OK = 0,
    SSRW_CANNOT_ACCESS = 1,   // the access object for an existing file could not be made
    SSRW_NOT_ALLOWED = 2,     // mode not allowed, name already present, sector limit
    SSRW_NOT_CFB = 3,         // not a compound file (or a geometry this library cannot read)
    SSRW_IO = 4,              // a seek, read or write that did not complete
    SSRW_NO_MEMORY = 5,       // allocation failed or too large
    SSRW_INVALID = 6,         // invalid argument, or operation not allowed in the mode
    SSRW_DAMAGED = 8,         // damaged tables or chains
    SSRW_NOT_STORAGE = 9,
    SSRW_NOT_STREAM = 10,
    SSRW_NOT_FOUND = 11,
    SSRW_PROP_TYPE = 12,
    SSRW_PROP_ABSENT = 13,
    SSRW_PROP_MISMATCH = 14,
    SSRW_END_OF_STREAM = 15,
    SSRW_BAD_DIRECTORY = 16,  // a directory link out of range, or a loop in the directory
};

// Modes of a file and of every handle opened from it.
enum : int { SSRW_READ = 0, SSRW_WRITE = 1, SSRW_READWRITE = 2 };

struct SsrwFile;
struct SsrwStorage;
struct SsrwStream;

struct SsrwClsid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};
};

// What the library tells about an entry; the caller frees it with SsrwFreeStatArray.
struct SsrwStat {
    wchar_t* name = nullptr;  // NUL-terminated, one UTF-16 unit per character
    int isStream = 0;         // 0 storage or root, 1 stream
    uint32_t stateBits = 0;
    uint64_t size = 0;
    int32_t creationTime = 0;      // seconds since 1970-01-01 UTC, 0 when none
    int32_t modificationTime = 0;
    int mode = 0;                  // the file's open mode
    SsrwClsid clsid;
};

// Files. The engine file handle comes from FileOps_fopen and stays the caller's:
// the library never closes it. Files to be created are opened "w+b" (the writer
// reads sectors back), files to be edited "r+b".
SsrwResult SsrwCreateFile(void* engineFile, int mode, uint32_t sectorSize, SsrwFile** out);
SsrwResult SsrwOpenFile(void* engineFile, int mode, SsrwFile** out);
// Opens a compound file held in memory; *holder is read through on every access.
SsrwResult SsrwOpenMemory(uint8_t** holder, uint64_t size, int mode, SsrwFile** out);
SsrwResult SsrwGetRootStorage(SsrwFile* file, SsrwStorage** out);
SsrwResult SsrwCloseFile(SsrwFile** file);

// Storages.
SsrwResult SsrwOpenStorage(SsrwStorage* storage, const wchar_t* name, SsrwStorage** out);
SsrwResult SsrwCreateStorage(SsrwStorage* storage, const wchar_t* name, SsrwStorage** out);
SsrwResult SsrwCloseStorage(SsrwStorage** storage);
SsrwResult SsrwStorageSetClass(SsrwStorage* storage, const SsrwClsid* clsid);
SsrwResult SsrwStorageGetStat(SsrwStorage* storage, SsrwStat** out);
SsrwResult SsrwStorageEnumerate(SsrwStorage* storage, SsrwStat** outArray, int32_t* outCount);
SsrwResult SsrwFreeStatArray(SsrwStat** array, int32_t count);
SsrwResult SsrwPutStream(SsrwStorage* storage, const wchar_t* name, const void* buffer, uint32_t* length);

// A holder that keeps a storage or stream handle gives the library a flag to set
// when the library frees that handle (its storage closing it, the file closing,
// or a close by anyone); after that the holder must not pass the handle again.
// A null flag takes the watch back. 6 for a null handle.
SsrwResult SsrwStorageWatch(SsrwStorage* storage, bool* freed);
SsrwResult SsrwStreamWatch(SsrwStream* stream, bool* freed);

// Streams.
SsrwResult SsrwOpenStream(SsrwStorage* storage, const wchar_t* name, SsrwStream** out);
SsrwResult SsrwCreateStream(SsrwStorage* storage, const wchar_t* name, SsrwStream** out);
SsrwResult SsrwCloseStream(SsrwStream** stream);
SsrwResult SsrwStreamRead(SsrwStream* stream, void* buffer, uint32_t* length);
SsrwResult SsrwStreamWrite(SsrwStream* stream, const void* buffer, uint32_t* length);
SsrwResult SsrwStreamSeek(SsrwStream* stream, int64_t offset, int origin);
SsrwResult SsrwStreamSeek32(SsrwStream* stream, int32_t offset, int origin);
SsrwResult SsrwStreamTell(SsrwStream* stream, uint64_t* out);
SsrwResult SsrwStreamTell32(SsrwStream* stream, uint32_t* out);
SsrwResult SsrwStreamRemaining(SsrwStream* stream, uint32_t* out);
SsrwResult SsrwStreamSetClass(SsrwStream* stream, const SsrwClsid* clsid);
SsrwResult SsrwStreamGetStat(SsrwStream* stream, SsrwStat** out);

// Typed little-endian reads and writes; a read that gets fewer bytes than its
// width answers 15 and its output is meaningful only on 0.
SsrwResult SsrwReadInt16(SsrwStream* stream, int16_t* out);
SsrwResult SsrwReadUInt16(SsrwStream* stream, uint16_t* out);
SsrwResult SsrwReadWChar(SsrwStream* stream, wchar_t* out);
SsrwResult SsrwReadWString(SsrwStream* stream, wchar_t* out, uint32_t* count);
SsrwResult SsrwReadUInt32(SsrwStream* stream, uint32_t* out);
SsrwResult SsrwReadInt32(SsrwStream* stream, int32_t* out);
SsrwResult SsrwReadFloat(SsrwStream* stream, uint32_t* outBits);
SsrwResult SsrwReadUInt64(SsrwStream* stream, uint64_t* out);
SsrwResult SsrwWriteInt16(SsrwStream* stream, int16_t value);
SsrwResult SsrwWriteUInt16(SsrwStream* stream, uint16_t value);
SsrwResult SsrwWriteWChar(SsrwStream* stream, wchar_t value);
SsrwResult SsrwWriteUInt32(SsrwStream* stream, uint32_t value);
SsrwResult SsrwWriteInt32(SsrwStream* stream, int32_t value);
SsrwResult SsrwWriteFloat(SsrwStream* stream, uint32_t bits);
SsrwResult SsrwWriteUInt64(SsrwStream* stream, uint64_t value);
SsrwResult SsrwWriteWString(SsrwStream* stream, const wchar_t* text, uint32_t* count);
