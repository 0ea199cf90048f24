// The zip utility classes over the file-function tables of the entry reader.
// Whole-entry reads grow with the data read, never by the size an entry claims.
#include "ooxml/zip/MiniZip.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <utf8cpp/utf8.h>

#include "common/LM_FileOperations/LM_FileOperations.h"
#include "ooxml/zip/ZipFileFunctions.h"
#include "ooxml/zip/ZipLimits.h"

namespace {

const char kName[] = "MiniZipWrapper";

[[noreturn]] void Raise(const std::string& reason) { throw ApplicationException(kName, reason); }

bool IsAscii(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

bool AddEntry(zipFile zip, const std::string& name, const zip_fileinfo* info) {
    uLong flags = IsAscii(name) ? 0 : 0x0800;
    return zipOpenNewFileInZip4_64(zip, name.c_str(), info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                   Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr,
                                   0, 0, flags, 0) == ZIP_OK;
}

}  // namespace

int MiniZipInMemoryWrapper::seek(int32_t offset, int origin) {
    int64_t base = origin == 2 ? int64_t(m_data->size()) : origin == 1 ? m_filePosition : 0;
    if (origin < 0 || origin > 2) return 0;
    int64_t pos = base + offset;
    if (pos < 0) pos = 0;
    if (pos > INT32_MAX) pos = INT32_MAX;
    m_filePosition = int32_t(pos);
    return 0;
}

int32_t MiniZipInMemoryWrapper::read(int32_t length, void* buffer) {
    if (length <= 0 || !buffer) return 0;
    uint64_t pos = uint64_t(m_filePosition);
    if (pos >= m_data->size()) return 0;
    uint64_t n = std::min<uint64_t>(uint64_t(length), m_data->size() - pos);
    std::memcpy(buffer, m_data->data() + pos, size_t(n));
    m_filePosition += int32_t(n);
    return int32_t(n);
}

uint64_t MiniZipReadSide::getFileCount() const {
    unz_global_info64 info{};
    int err = unzGetGlobalInfo64(m_unzFile, &info);
    if (err != UNZ_OK) Raise("Unable to get zip info: " + std::to_string(err));
    return info.number_entry;
}

void MiniZipReadSide::prepareZipForUse() {
    uint64_t count = getFileCount();
    for (uint64_t i = 0; i < count; ++i) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(m_unzFile, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            Raise("Unable to process current file.");
        std::string name(info.size_filename, '\0');
        if (unzGetCurrentFileInfo64(m_unzFile, &info, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0) !=
            UNZ_OK)
            Raise("Unable to process current file.");
        if (name.find('\0') != std::string::npos) name.resize(name.find('\0'));
        // The list holds text only: bytes that are not UTF-8 become U+FFFD.
        if (!utf8::is_valid(name.begin(), name.end())) {
            std::string clean;
            utf8::replace_invalid(name.begin(), name.end(), std::back_inserter(clean));
            name = std::move(clean);
        }
        m_fileTable.push_back(std::move(name));
        if (i + 1 < count && unzGoToNextFile(m_unzFile) != UNZ_OK) Raise("Unable to process current file.");
    }
}

std::optional<std::vector<uint8_t>> MiniZipReadSide::getBytes(const std::string& requested) {
    std::string name = !requested.empty() && requested[0] == '/' ? requested.substr(1) : requested;
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[ZipLimits::kReadChunk]);
    if (!buffer) Raise("Unable to allocate memory for a read buffer.");
    if (!m_unzFile || unzLocateFile(m_unzFile, name.c_str(), 1) != UNZ_OK) return std::nullopt;

    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(m_unzFile, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        Raise("Unable to process current file.");
    if (info.uncompressed_size > ZipLimits::kMaxEntryBytesInMemory) Raise("Unable to unzip current file.");
    if (unzOpenCurrentFile(m_unzFile) != UNZ_OK) Raise("Unable to process current file.");

    std::vector<uint8_t> data;
    while (true) {
        int got = unzReadCurrentFile(m_unzFile, buffer.get(), unsigned(ZipLimits::kReadChunk));
        if (got < 0 || data.size() + size_t(got) > ZipLimits::kMaxEntryBytesInMemory) {
            unzCloseCurrentFile(m_unzFile);
            Raise("Unable to unzip current file.");
        }
        if (got == 0) break;
        data.insert(data.end(), buffer.get(), buffer.get() + got);
    }
    // Closing checks the CRC-32 of the data read: a mismatch is damage, not data.
    if (unzCloseCurrentFile(m_unzFile) != UNZ_OK || data.size() != info.uncompressed_size)
        Raise("Unable to unzip current file.");
    return data;
}

bool MiniZipWriteSide::addFileToZip(const std::string& file, const std::string& name) {
    if (!m_zipFile) return false;
    zip_fileinfo zi{};
    VRN::LM_FileInfo fileInfo;
    if (FileOps_GetFileInfo(FileOps_PathFromUtf8(file.c_str()), fileInfo)) {
        zi.tmz_date.tm_sec = uInt(fileInfo.modification.second);
        zi.tmz_date.tm_min = uInt(fileInfo.modification.minute);
        zi.tmz_date.tm_hour = uInt(fileInfo.modification.hour);
        zi.tmz_date.tm_mday = uInt(fileInfo.modification.day);
        zi.tmz_date.tm_mon = uInt(fileInfo.modification.month);
        zi.tmz_date.tm_year = uInt(fileInfo.modification.year);
    }
    void* handle = FileOps_fopen(file.c_str(), "rb");
    if (!handle) return false;
    bool ok = AddEntry(m_zipFile, name, &zi);
    if (ok) {
        unsigned char buffer[ZipLimits::kReadChunk];
        while (ok) {
            size_t got = FileOps_fread(buffer, 1, sizeof buffer, handle);
            if (got == 0) break;
            ok = zipWriteInFileInZip(m_zipFile, buffer, unsigned(got)) == ZIP_OK;
        }
        ok = zipCloseFileInZip(m_zipFile) == ZIP_OK && ok;
    }
    return FileOps_fclose(handle) == 0 && ok && !m_status.failed;
}

bool MiniZipWriteSide::addFile(const std::string& name, const std::vector<uint8_t>& data) {
    if (!m_zipFile) return false;
    if (!AddEntry(m_zipFile, name, nullptr)) return false;
    bool ok = true;
    // The library writes at most UINT_MAX per call.
    for (size_t done = 0; ok && done < data.size();) {
        size_t piece = std::min<size_t>(data.size() - done, 0x40000000u);
        ok = zipWriteInFileInZip(m_zipFile, data.data() + done, unsigned(piece)) == ZIP_OK;
        done += piece;
    }
    return zipCloseFileInZip(m_zipFile) == ZIP_OK && ok && !m_status.failed;
}

bool MiniZipWriteSide::closeZipFile2() {
    if (!m_zipFile) return false;
    int err = zipClose(m_zipFile, nullptr);
    m_zipFile = nullptr;
    return err == ZIP_OK && !m_status.failed;
}

MiniZipReader::MiniZipReader(void* handle) {
    zlib_filefunc64_def table;
    FillHandleFileFunctions(&table, handle);
    m_unzFile = handle ? unzOpen2_64("", &table) : nullptr;
    if (!m_unzFile) Raise("Unable to open zip fle");
    try {
        prepareZipForUse();
    } catch (...) {
        unzClose(m_unzFile);
        throw;
    }
}

MiniZipReader::~MiniZipReader() {
    m_fileTable.clear();
    if (m_unzFile) unzClose(m_unzFile);
}

MiniZipWrapper::~MiniZipWrapper() {
    closeCurrentZip();
    // An archive being written is finished rather than left without a directory.
    if (m_zipFile) zipClose(m_zipFile, nullptr);
}

void MiniZipWrapper::open(const std::string& path) {
    closeCurrentZip();
    zlib_filefunc64_def table;
    FillEngineFileFunctions(&table);
    if (IsAscii(path)) m_unzFile = unzOpen2_64(path.c_str(), &table);
    if (!m_unzFile) Raise("Unable to open zip fle: \"" + path + "\"");
    prepareZipForUse();
}

void MiniZipWrapper::openFromUnzFile(unzFile reader) {
    closeCurrentZip();
    m_unzFile = reader;
    prepareZipForUse();
}

void MiniZipWrapper::closeCurrentZip() {
    m_fileTable.clear();
    if (m_unzFile) unzClose(m_unzFile);
    m_unzFile = nullptr;
}

bool MiniZipWrapper::createZipFile(const std::string& path) {
    if (m_zipFile) zipClose(m_zipFile, nullptr);
    m_status = ZipWriteStatus{};
    zlib_filefunc64_def table;
    FillCheckedEngineFileFunctions(&table, &m_status);
    m_zipFile = zipOpen2_64(path.c_str(), APPEND_STATUS_CREATE, nullptr, &table);
    return m_zipFile != nullptr && !m_status.failed;
}

MiniZipWriter::MiniZipWriter(void* handle, bool append) {
    m_status.handle = handle;
    zlib_filefunc64_def table;
    FillCheckedHandleFileFunctions(&table, &m_status);
    m_zipFile = handle ? zipOpen2_64("", append ? APPEND_STATUS_ADDINZIP : APPEND_STATUS_CREATE, nullptr, &table)
                       : nullptr;
    if (!m_zipFile) Raise("Unable to open zip fle");
}

MiniZipWriter::~MiniZipWriter() {
    if (m_zipFile) zipClose(m_zipFile, nullptr);
}
