// The entry reader of zip packages: the entry table, name lookup (hash first,
// then the name itself) and the hand-out of entry streams on shared handles.
#include "ooxml/zip/ZipArchiveReader.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utf8cpp/utf8.h>

#include "common/LM_FileOperations/LM_FileOperations.h"
#include "ooxml/zip/ZipEntryName.h"
#include "ooxml/zip/ZipErrors.h"
#include "ooxml/zip/ZipFileFunctions.h"
#include "ooxml/zip/ZipInputStream.h"
#include "ooxml/zip/ZipLimits.h"

using VRN::minizip::ZipReadHandle;

ZipArchiveReader::ZipArchiveReader() = default;

ZipArchiveReader::~ZipArchiveReader() {
    Close();
    CloseSeparateHandle();
}

void ZipArchiveReader::Open(void* fileHandle) {
    Close();
    m_fileHandle = fileHandle;
    m_mainHandle = std::make_shared<ZipReadHandle>(OpenZipOverHandle(fileHandle));
    unzFile zip = m_mainHandle->Get();
    try {
        // A freshly opened archive stands at its first entry; none means no entry.
        int err = UNZ_OK;
        while (err == UNZ_OK) {
            char name[ZipLimits::kTableNameBytes + 1];
            unz_file_info64 info{};
            if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
                throw CsException(ZipError::CannotRead);
            name[sizeof name - 1] = '\0';
            unz64_file_pos pos{};
            if (unzGetFilePos64(zip, &pos) != UNZ_OK) throw CsException(ZipError::CannotRead);
            std::string bytes(name);
            ZipEntryInfo entry;
            // A stored name that is not UTF-8 makes the directory unreadable: report
            // it in the zip block, where every caller looks, not as a decoder error.
            try {
                utf8::utf8to16(bytes.begin(), bytes.end(), std::back_inserter(entry.name));
            } catch (const utf8::exception&) {
                throw CsException(ZipError::CannotRead);
            }
            entry.nameHash = HashZipEntryName(bytes.data(), bytes.size());
            entry.directoryOffset = pos.pos_in_zip_directory;
            entry.entryIndex = pos.num_of_file;
            entry.compressedSize = info.compressed_size > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(info.compressed_size);
            entry.uncompressedSize =
                info.uncompressed_size > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(info.uncompressed_size);
            m_entries.push_front(std::move(entry));
            err = unzGoToNextFile(zip);
        }
        // Only the end of the directory ends the walk: a record that cannot be
        // read would otherwise open the package without the entries after it.
        if (err != UNZ_END_OF_LIST_OF_FILE) throw CsException(ZipError::CannotRead);
    } catch (...) {
        Close();
        throw;
    }
}

void ZipArchiveReader::Close() {
    if (m_mainHandle) m_mainHandle->Close();
    m_mainHandle.reset();
    for (auto& retired : m_retiredHandles)
        if (auto handle = retired.lock()) handle->Close();
    m_retiredHandles.clear();
    m_entries.clear();
}

void ZipArchiveReader::CloseSeparateHandle() {
    if (m_separateHandle) m_separateHandle->Close();
    m_separateHandle.reset();
}

const ZipEntryInfo& ZipArchiveReader::Lookup(const lmstring& name) const {
    std::string bytes;
    try {
        utf8::utf16to8(name.begin(), name.end(), std::back_inserter(bytes));
    } catch (const utf8::exception&) {
        throw CsException(ZipError::NoEntry);  // no stored name can match a broken one
    }
    uint32_t hash = HashZipEntryName(bytes.data(), bytes.size());
    // Hashes collide: the hash only narrows the search, the name decides.
    for (const ZipEntryInfo& entry : m_entries)
        if (entry.nameHash == hash && entry.name == name) return entry;
    throw CsException(ZipError::NoEntry);
}

bool ZipArchiveReader::HasEntry(const lmstring& name) const {
    Lookup(name);
    return true;
}

ZipEntryInfo ZipArchiveReader::FindEntry(const lmstring& name) const { return Lookup(name); }

std::vector<ZipEntryInfo> ZipArchiveReader::ListEntries() const {
    return std::vector<ZipEntryInfo>(m_entries.begin(), m_entries.end());
}

std::shared_ptr<VRN::InputStream> ZipArchiveReader::OpenEntryStream(const lmstring& name, bool separate) {
    ZipEntryInfo entry = Lookup(name);
    std::shared_ptr<ZipReadHandle> handle = m_mainHandle;
    if (separate) {
        auto fresh = std::make_shared<ZipReadHandle>(OpenZipOverHandle(m_fileHandle));
        if (m_separateHandle) {
            // Streams may still read through the old one: it closes with the last of
            // them, or with the reader.
            m_retiredHandles.push_back(m_separateHandle);
        }
        m_separateHandle = fresh;
        handle = fresh;
    }
    if (!handle) throw CsException(ZipError::CannotRead);
    return VRN::minizip::MakeZipInputStream(handle, entry);
}

std::vector<ZipEntryInfo> ListZipPackageEntries(const lmstring& path) {
    void* handle = FileOps_fopen(FileOps_PathToUtf8(path).c_str(), "rb");
    if (!handle) throw CsException(ZipError::CannotRead);
    std::vector<ZipEntryInfo> entries;
    try {
        ZipArchiveReader reader;
        reader.Open(handle);
        entries = reader.ListEntries();
    } catch (...) {
        FileOps_fclose(handle);
        throw;
    }
    FileOps_fclose(handle);
    std::reverse(entries.begin(), entries.end());
    return entries;
}
