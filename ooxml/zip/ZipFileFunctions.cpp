// File functions of the zip library routed through FileOps_*. Seeks, writes,
// closes and short reads report their real results, so the library's own checks
// see every failure.
#include "ooxml/zip/ZipFileFunctions.h"

#include <climits>
#include <cstdint>

#include "common/LM_FileOperations/LM_FileOperations.h"
#include "ooxml/zip/ZipErrors.h"

namespace {

uLong ZCALLBACK ReadFile(voidpf, voidpf stream, void* buf, uLong size) {
    return static_cast<uLong>(FileOps_fread(buf, 1, size, stream));
}

uLong ZCALLBACK WriteFile(voidpf, voidpf stream, const void* buf, uLong size) {
    return static_cast<uLong>(FileOps_fwrite(buf, 1, size, stream));
}

ZPOS64_T ZCALLBACK TellFile(voidpf, voidpf stream) {
    int32_t pos = FileOps_ftell(stream);
    return pos < 0 ? static_cast<ZPOS64_T>(-1) : static_cast<ZPOS64_T>(pos);
}

// The file operations count offsets in 32 bits: a position beyond that fails
// rather than wrapping onto the wrong place.
long SeekChecked(voidpf stream, ZPOS64_T offset, int origin) {
    int64_t signedOffset = static_cast<int64_t>(offset);
    if (signedOffset > INT32_MAX || signedOffset < INT32_MIN) return -1;
    if (origin == ZLIB_FILEFUNC_SEEK_SET && signedOffset < 0) return -1;
    return FileOps_fseek(stream, static_cast<int32_t>(signedOffset), origin) == 0 ? 0 : -1;
}

long ZCALLBACK SeekEngine(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    if (origin != ZLIB_FILEFUNC_SEEK_SET && origin != ZLIB_FILEFUNC_SEEK_CUR && origin != ZLIB_FILEFUNC_SEEK_END)
        return -1;
    return SeekChecked(stream, offset, origin);
}

long ZCALLBACK SeekHandle(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    int mapped = origin == ZLIB_FILEFUNC_SEEK_END   ? ZLIB_FILEFUNC_SEEK_END
                 : origin == ZLIB_FILEFUNC_SEEK_CUR ? ZLIB_FILEFUNC_SEEK_CUR
                                                    : ZLIB_FILEFUNC_SEEK_SET;
    return SeekChecked(stream, offset, mapped);
}

int ZCALLBACK CloseEngine(voidpf, voidpf stream) { return FileOps_fclose(stream) == 0 ? 0 : -1; }

int ZCALLBACK CloseHandle(voidpf, voidpf) { return 0; }

// The library asks only after a read came back short, while decoding a header
// or directory record byte by byte; "no error" there would turn the missing
// bytes into zeros and a damaged record into a plausible one.
int ZCALLBACK ShortReadIsError(voidpf, voidpf) { return 1; }

voidpf ZCALLBACK OpenEngine(voidpf, const void* name, int mode) {
    if (!name) return nullptr;
    const char* fileMode = nullptr;
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ)
        fileMode = "rb";
    else if (mode & ZLIB_FILEFUNC_MODE_EXISTING)
        fileMode = "r+b";
    else if (mode & ZLIB_FILEFUNC_MODE_CREATE)
        fileMode = "wb";
    if (!fileMode) return nullptr;
    return FileOps_fopen(static_cast<const char*>(name), fileMode);
}

voidpf ZCALLBACK OpenHandle(voidpf opaque, const void*, int) { return opaque; }

uLong ZCALLBACK WriteChecked(voidpf opaque, voidpf stream, const void* buf, uLong size) {
    auto* status = static_cast<ZipWriteStatus*>(opaque);
    if (static_cast<uLong>(FileOps_fwrite(buf, 1, size, stream)) != size) status->failed = true;
    return size;
}

long ZCALLBACK SeekCheckedEngine(voidpf opaque, voidpf stream, ZPOS64_T offset, int origin) {
    if (SeekEngine(nullptr, stream, offset, origin) != 0) static_cast<ZipWriteStatus*>(opaque)->failed = true;
    return 0;
}

long ZCALLBACK SeekCheckedHandle(voidpf opaque, voidpf stream, ZPOS64_T offset, int origin) {
    if (SeekHandle(nullptr, stream, offset, origin) != 0) static_cast<ZipWriteStatus*>(opaque)->failed = true;
    return 0;
}

voidpf ZCALLBACK OpenCheckedHandle(voidpf opaque, const void*, int) {
    return static_cast<ZipWriteStatus*>(opaque)->handle;
}

}  // namespace

void FillEngineFileFunctions(zlib_filefunc64_def* table) {
    table->zopen64_file = OpenEngine;
    table->zread_file = ReadFile;
    table->zwrite_file = WriteFile;
    table->ztell64_file = TellFile;
    table->zseek64_file = SeekEngine;
    table->zclose_file = CloseEngine;
    table->zerror_file = ShortReadIsError;
    table->opaque = nullptr;
}

void FillHandleFileFunctions(zlib_filefunc64_def* table, void* handle) {
    table->zopen64_file = OpenHandle;
    table->zread_file = ReadFile;
    table->zwrite_file = WriteFile;
    table->ztell64_file = TellFile;
    table->zseek64_file = SeekHandle;
    table->zclose_file = CloseHandle;
    table->zerror_file = ShortReadIsError;
    table->opaque = handle;
}

void FillCheckedEngineFileFunctions(zlib_filefunc64_def* table, ZipWriteStatus* status) {
    FillEngineFileFunctions(table);
    table->zwrite_file = WriteChecked;
    table->zseek64_file = SeekCheckedEngine;
    table->opaque = status;
}

void FillCheckedHandleFileFunctions(zlib_filefunc64_def* table, ZipWriteStatus* status) {
    FillHandleFileFunctions(table, status->handle);
    table->zopen64_file = OpenCheckedHandle;
    table->zwrite_file = WriteChecked;
    table->zseek64_file = SeekCheckedHandle;
    table->opaque = status;
}

unzFile OpenZipOverHandle(void* handle) {
    if (!handle) throw CsException(ZipError::CannotRead);
    zlib_filefunc64_def table;
    FillHandleFileFunctions(&table, handle);
    unzFile zip = unzOpen2_64("", &table);
    if (!zip) throw CsException(ZipError::CannotRead);
    return zip;
}
