// Entry streams: open an entry by its directory position, inflate in the caller's
// chunks, and verify length and CRC-32 once the data has been read to its end.
#include "ooxml/zip/ZipInputStream.h"

#include "ooxml/zip/ZipErrors.h"

namespace VRN::minizip {

void ZipReadHandle::Close() {
    if (m_handle) unzClose(m_handle);
    m_handle = nullptr;
    owner = nullptr;
}

ZipInputStream::ZipInputStream(std::shared_ptr<ZipReadHandle> handle, const ZipEntryInfo& entry)
    : m_handle(std::move(handle)) {
    unzFile zip = m_handle ? m_handle->Get() : nullptr;
    if (!zip) throw CsException(ZipError::CannotRead);
    // Opening ends whatever entry another stream had open on this handle.
    if (m_handle->owner) {
        unzCloseCurrentFile(zip);
        m_handle->owner = nullptr;
    }
    unz64_file_pos pos{entry.directoryOffset, entry.entryIndex};
    int err = unzGoToFilePos64(zip, &pos);
    unz_file_info64 info{};
    if (err == UNZ_OK) err = unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0);
    // Only stored and deflated data is read; the library would hand out other
    // methods' compressed bytes as if they were the data.
    if (err == UNZ_OK && info.compression_method != 0 && info.compression_method != Z_DEFLATED)
        err = UNZ_BADZIPFILE;
    if (err == UNZ_OK) err = unzOpenCurrentFile(zip);
    if (err != UNZ_OK) throw CsException(err == Z_MEM_ERROR ? ZipError::OutOfMemory : ZipError::CannotRead);
    m_expectedSize = info.uncompressed_size;
    m_handle->owner = this;
}

ZipInputStream::~ZipInputStream() {
    if (m_handle->owner == this && m_handle->Get()) unzCloseCurrentFile(m_handle->Get());
    if (m_handle->owner == this) m_handle->owner = nullptr;
}

uint32_t ZipInputStream::Read(void* buffer, uint32_t size) {
    if (!buffer || size == 0) return 0;
    if (m_failed) throw CsException(ZipError::CannotRead);
    if (m_finished) return 0;
    unzFile zip = m_handle->Get();
    if (!zip || m_handle->owner != this) throw CsException(ZipError::CannotRead);
    // The library reads at most INT_MAX per call; a shorter answer is allowed.
    unsigned ask = size > 0x7FFFFFFFu ? 0x7FFFFFFFu : size;
    int got = unzReadCurrentFile(zip, buffer, ask);
    if (got < 0) {
        m_failed = true;
        throw CsException(ZipError::CannotRead);
    }
    if (got > 0) {
        m_delivered += static_cast<uint64_t>(got);
        return static_cast<uint32_t>(got);
    }
    // End of the data: a short entry or a wrong CRC is a read error, not an end.
    m_finished = true;
    m_handle->owner = nullptr;
    int closed = unzCloseCurrentFile(zip);
    if (closed != UNZ_OK || m_delivered != m_expectedSize) {
        m_failed = true;
        throw CsException(ZipError::CannotRead);
    }
    return 0;
}

std::shared_ptr<InputStream> MakeZipInputStream(std::shared_ptr<ZipReadHandle> handle, const ZipEntryInfo& entry) {
    return std::make_shared<ZipInputStream>(std::move(handle), entry);
}

}  // namespace VRN::minizip
