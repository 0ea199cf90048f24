// The package rewrite: walk the old directory, copy raw, replace or drop each
// entry, append new parts, then replace the package with the finished file.
#include "ooxml/zip/ZipArchiveRewrite.h"

#include <iterator>
#include <memory>
#include <new>
#include <utf8cpp/utf8.h>

#include "common/LM_FileOperations/LM_FileOperations.h"
#include "ooxml/zip/ZipEntryName.h"
#include "ooxml/zip/ZipErrors.h"
#include "ooxml/zip/ZipFileFunctions.h"
#include "ooxml/zip/ZipLimits.h"

namespace {

constexpr uLong kUtf8NameFlag = 0x0800;
constexpr uLong kEncryptedFlag = 0x0001;

std::unique_ptr<unsigned char[]> CopyBuffer() {
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[ZipLimits::kCopyChunk]);
    if (!buffer) throw CsException(ZipError::OutOfMemory);
    return buffer;
}

bool IsAscii(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

std::string Utf8(const lmstring& s) { return FileOps_PathToUtf8(s); }

// A writer call succeeded and no write or seek under it failed.
void CheckWrite(int rc, const ZipWriteStatus* status) {
    if (rc != ZIP_OK || (status && status->failed)) throw CsException(ZipError::CannotWrite);
}

// Everything the rewrite holds open; released on every path out of it.
struct RewriteState {
    void* source = nullptr;
    unzFile reader = nullptr;
    zipFile writer = nullptr;
    lmstring tempPath;
    bool done = false;

    ~RewriteState() {
        if (done) return;
        if (reader) unzClose(reader);
        if (writer) zipClose(writer, nullptr);
        if (source) FileOps_fclose(source);
        if (!tempPath.empty()) FileOps_DeleteFile(tempPath);
    }
};

struct Key {
    std::string partName;  // UTF-8
    lmstring path;
    bool used = false;
};

}  // namespace

void AddZipEntryFromFile(const lmstring& folder, const std::string& entryName, zipFile zipWriter,
                         const ZipWriteStatus* status) {
    lmstring partName;
    try {
        utf8::utf8to16(entryName.begin(), entryName.end(), std::back_inserter(partName));
    } catch (const utf8::exception&) {
        throw CsException(ZipError::CannotWrite);
    }
    lmstring path = ZipWorkingPath(folder, partName);

    void* file = FileOps_fopen(Utf8(path).c_str(), "rb");
    if (!file) throw CsException(ZipError::CannotWrite);
    struct Closer {
        void*& f;
        ~Closer() {
            if (f) FileOps_fclose(f);
        }
    } closer{file};

    if (FileOps_fseek(file, 0, 2) != 0) throw CsException(ZipError::CannotWrite);
    int32_t size = FileOps_ftell(file);
    if (size < 0 || FileOps_fseek(file, 0, 0) != 0) throw CsException(ZipError::CannotWrite);

    uLong flags = IsAscii(entryName) ? 0 : kUtf8NameFlag;
    CheckWrite(zipOpenNewFileInZip4_64(zipWriter, entryName.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                                       Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                       Z_DEFAULT_STRATEGY, nullptr, 0, 0, flags, 0),
               status);

    auto buffer = CopyBuffer();
    uint32_t left = static_cast<uint32_t>(size);
    while (left > 0) {
        uint32_t piece = left < ZipLimits::kCopyChunk ? left : uint32_t(ZipLimits::kCopyChunk);
        if (FileOps_fread(buffer.get(), 1, piece, file) != piece) throw CsException(ZipError::CannotWrite);
        CheckWrite(zipWriteInFileInZip(zipWriter, buffer.get(), piece), status);
        left -= piece;
    }
    CheckWrite(zipCloseFileInZip(zipWriter), status);
    void* done = file;
    file = nullptr;
    if (FileOps_fclose(done) != 0) throw CsException(ZipError::CannotWrite);
}

void CopyZipEntryRaw(unzFile zipReader, const std::string& entryName, const unz_file_info64& entryInfo,
                     zipFile zipWriter, const ZipWriteStatus* status, void* sourceHandle) {
    int method = 0;
    int level = 0;
    if (unzOpenCurrentFile2(zipReader, &method, &level, 1) != UNZ_OK) throw CsException(ZipError::CannotRead);

    zip_fileinfo zi{};
    zi.tmz_date.tm_sec = entryInfo.tmu_date.tm_sec;
    zi.tmz_date.tm_min = entryInfo.tmu_date.tm_min;
    zi.tmz_date.tm_hour = entryInfo.tmu_date.tm_hour;
    zi.tmz_date.tm_mday = entryInfo.tmu_date.tm_mday;
    zi.tmz_date.tm_mon = entryInfo.tmu_date.tm_mon;
    zi.tmz_date.tm_year = entryInfo.tmu_date.tm_year;
    zi.dosDate = entryInfo.dosDate;
    zi.internal_fa = entryInfo.internal_fa;
    zi.external_fa = entryInfo.external_fa;

    // Names stay UTF-8 and encrypted data stays marked so; the version made by
    // keeps the host's meaning of the external attributes.
    uLong flags = entryInfo.flag & (kUtf8NameFlag | kEncryptedFlag);
    int zip64 = entryInfo.uncompressed_size >= 0xFFFFFFFFu || entryInfo.compressed_size >= 0xFFFFFFFFu;
    CheckWrite(zipOpenNewFileInZip4_64(zipWriter, entryName.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, method,
                                       level, 1, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                       entryInfo.version, flags, zip64),
               status);

    auto buffer = CopyBuffer();
    if (sourceHandle) {
        // The library hands raw data out a byte-copy at a time; the file is faster.
        ZPOS64_T start = unzGetCurrentFileZStreamPos64(zipReader);
        if (start > ZPOS64_T(INT32_MAX) || FileOps_fseek(sourceHandle, int32_t(start), 0) != 0)
            throw CsException(ZipError::CannotRead);
        uint64_t left = entryInfo.compressed_size;
        while (left > 0) {
            size_t piece = left < ZipLimits::kCopyChunk ? size_t(left) : ZipLimits::kCopyChunk;
            if (FileOps_fread(buffer.get(), 1, piece, sourceHandle) != piece) throw CsException(ZipError::CannotRead);
            CheckWrite(zipWriteInFileInZip(zipWriter, buffer.get(), unsigned(piece)), status);
            left -= piece;
        }
        CheckWrite(zipCloseFileInZipRaw64(zipWriter, entryInfo.uncompressed_size, entryInfo.crc), status);
        return;
    }
    uint64_t copied = 0;
    while (true) {
        int got = unzReadCurrentFile(zipReader, buffer.get(), unsigned(ZipLimits::kCopyChunk));
        if (got < 0) throw CsException(ZipError::CannotRead);
        if (got == 0) break;
        copied += uint64_t(got);
        if (copied > entryInfo.compressed_size) throw CsException(ZipError::CannotRead);
        CheckWrite(zipWriteInFileInZip(zipWriter, buffer.get(), unsigned(got)), status);
    }
    if (copied != entryInfo.compressed_size) throw CsException(ZipError::CannotRead);
    CheckWrite(zipCloseFileInZipRaw64(zipWriter, entryInfo.uncompressed_size, entryInfo.crc), status);
}

void RewriteZipArchive(const lmstring& archivePath, const lmstring& folder, std::vector<lmstring> keyList,
                       bool deleteOnly) {
    std::vector<Key> keys;
    keys.reserve(keyList.size());
    for (const lmstring& k : keyList) {
        if (k.size() <= folder.size()) continue;  // no part name: never matches
        lmstring part(k.substr(folder.size()));
        Key key;
        try {
            utf8::utf16to8(part.begin(), part.end(), std::back_inserter(key.partName));
        } catch (const utf8::exception&) {
            throw CsException(ZipError::CannotWrite);
        }
        if (!deleteOnly && !IsSafeZipPartName(part)) throw CsException(ZipError::CannotWrite);
        key.path = k;
        keys.push_back(std::move(key));
    }

    RewriteState state;
    state.source = FileOps_fopen(Utf8(archivePath).c_str(), "rb");
    if (!state.source) throw CsException(ZipError::CannotRead);
    state.reader = OpenZipOverHandle(state.source);

    lmstring tempPath = archivePath + u".tmp";
    ZipWriteStatus status;
    zlib_filefunc64_def engine;
    FillCheckedEngineFileFunctions(&engine, &status);
    state.writer = zipOpen2_64(Utf8(tempPath).c_str(), APPEND_STATUS_CREATE, nullptr, &engine);
    state.tempPath = tempPath;
    if (!state.writer || status.failed) throw CsException(ZipError::CannotWrite);

    int err = unzGoToFirstFile(state.reader);
    while (err == UNZ_OK) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(state.reader, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            throw CsException(ZipError::CannotRead);
        // The whole stored name, however long: a cut name would rename the entry.
        std::string name(info.size_filename, '\0');
        if (unzGetCurrentFileInfo64(state.reader, &info, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0) !=
            UNZ_OK)
            throw CsException(ZipError::CannotRead);
        if (name.find('\0') != std::string::npos) name.resize(name.find('\0'));

        Key* match = nullptr;
        for (Key& key : keys)
            if (key.partName == name) {
                match = &key;
                break;
            }
        if (!match) {
            CopyZipEntryRaw(state.reader, name, info, state.writer, &status, state.source);
        } else if (!match->used) {
            match->used = true;
            if (!deleteOnly) AddZipEntryFromFile(folder, name, state.writer, &status);
        }
        // A second entry of a replaced or deleted name is dropped, so the part's
        // new content is the only one left under that name.
        err = unzGoToNextFile(state.reader);
    }
    // Anything but the end of the directory would lose the entries after it.
    if (err != UNZ_END_OF_LIST_OF_FILE) throw CsException(ZipError::CannotRead);

    int closed = unzClose(state.reader);
    state.reader = nullptr;
    if (closed != UNZ_OK) throw CsException(ZipError::CannotRead);

    if (!deleteOnly) {
        for (Key& key : keys) {
            if (key.used) continue;
            key.used = true;
            AddZipEntryFromFile(folder, key.partName, state.writer, &status);
            // The same part listed twice is added once.
            for (Key& other : keys)
                if (other.partName == key.partName) other.used = true;
        }
    }

    closed = zipClose(state.writer, nullptr);
    state.writer = nullptr;
    CheckWrite(closed, &status);

    closed = FileOps_fclose(state.source);
    state.source = nullptr;
    if (closed != 0) throw CsException(ZipError::CannotRead);

    if (!FileOps_ReplaceFile(tempPath, archivePath)) throw CsException(ZipError::CannotWrite);
    state.done = true;
}

void DeleteZipEntries(const lmstring& archivePath, const lmstring& folder, const std::vector<lmstring>& keys) {
    RewriteZipArchive(archivePath, folder, keys, true);
}
