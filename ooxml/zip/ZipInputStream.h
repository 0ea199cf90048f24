// A stream over the uncompressed data of one zip entry, read through a zip read
// handle that the entry reader shares with its other streams.
#pragma once

#include <memory>

#include <minizip/unzip.h>

#include "ooxml/zip/InputStream.h"
#include "ooxml/zip/ZipArchiveReader.h"

namespace VRN::minizip {

// A zip read handle and what its streams need to share about it. Only one entry
// is open on a handle at a time: the stream that opened it last. An older stream
// on the same handle then fails its reads instead of reading the newer one's
// data, and its destruction leaves the newer entry open. Closing the handle (the
// reader's Close) makes every stream on it fail its reads.
class ZipReadHandle {
public:
    explicit ZipReadHandle(unzFile handle) : m_handle(handle) {}
    ZipReadHandle(const ZipReadHandle&) = delete;
    ZipReadHandle& operator=(const ZipReadHandle&) = delete;
    ~ZipReadHandle() { Close(); }

    unzFile Get() const { return m_handle; }
    void Close();

    const void* owner = nullptr;  // the stream whose entry is open, if any

private:
    unzFile m_handle;
};

class ZipInputStream : public InputStream {
public:
    // Positions the handle at the entry and opens its data; throws 27650 when the
    // decompressor gets no memory, 27648 for any other failure.
    ZipInputStream(std::shared_ptr<ZipReadHandle> handle, const ZipEntryInfo& entry);
    ~ZipInputStream() override;

    // 0 for a null buffer or size 0. Reading to the end checks the entry's length
    // and CRC-32 against its directory record: a mismatch throws 27648, as does a
    // decompression error or a read after a newer stream took over the handle.
    uint32_t Read(void* buffer, uint32_t size) override;

private:
    std::shared_ptr<ZipReadHandle> m_handle;
    uint64_t m_expectedSize = 0;
    uint64_t m_delivered = 0;
    bool m_finished = false;
    bool m_failed = false;  // every read after a failure fails again
};

std::shared_ptr<InputStream> MakeZipInputStream(std::shared_ptr<ZipReadHandle> handle, const ZipEntryInfo& entry);

}  // namespace VRN::minizip
