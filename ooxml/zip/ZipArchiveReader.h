// An open zip package: its entry table, built once from the central directory,
// and streams over entries, read through the package file's engine handle.
#pragma once

#include <cstdint>
#include <forward_list>
#include <memory>
#include <vector>

#include "base/core/lmstring.h"

namespace VRN {
class InputStream;
namespace minizip {
class ZipReadHandle;
}
}  // namespace VRN

struct ZipEntryInfo {
    lmstring name;                 // decoded from the stored UTF-8 bytes
    uint32_t nameHash = 0;         // HashZipEntryName of the stored bytes
    uint64_t directoryOffset = 0;  // byte offset of the entry's directory record
    uint64_t entryIndex = 0;       // index in the central directory, from 0
    uint32_t compressedSize = 0;   // sizes of 4 GiB or more read as 0xFFFFFFFF
    uint32_t uncompressedSize = 0;
};

class ZipArchiveReader {
public:
    ZipArchiveReader();
    ZipArchiveReader(const ZipArchiveReader&) = delete;
    ZipArchiveReader& operator=(const ZipArchiveReader&) = delete;
    ~ZipArchiveReader();

    // Reads the directory of the zip in `fileHandle` (an engine file handle that
    // the caller keeps open for the reader's life and closes itself). Throws
    // 27648 when the file is no zip, has no entries or a directory record cannot
    // be read; a stored name that is not UTF-8 throws the UTF-8 decoder's error.
    void Open(void* fileHandle);
    // Closes the main read handle and empties the table; streams still open on it
    // fail their reads from then on.
    void Close();
    void CloseSeparateHandle();

    // Lookups take the entry name without a leading "/". When two entries share a
    // name, the later one in the directory is found. Missing: 27649.
    // HasEntry answers true or throws; it never answers false, and the callers
    // that ask about a part that may be absent catch 27649 themselves.
    bool HasEntry(const lmstring& name) const;
    ZipEntryInfo FindEntry(const lmstring& name) const;
    // Copies of all records, last directory entry first.
    std::vector<ZipEntryInfo> ListEntries() const;

    // A stream over the entry's uncompressed data. With `separate`, the stream
    // reads through a handle of its own, so streams opened later on the main
    // handle do not end it. Missing name: 27649.
    std::shared_ptr<VRN::InputStream> OpenEntryStream(const lmstring& name, bool separate);

private:
    const ZipEntryInfo& Lookup(const lmstring& name) const;

    void* m_fileHandle = nullptr;
    std::shared_ptr<VRN::minizip::ZipReadHandle> m_mainHandle;
    std::shared_ptr<VRN::minizip::ZipReadHandle> m_separateHandle;
    std::forward_list<ZipEntryInfo> m_entries;
    // Separate handles replaced by newer ones while streams still read them.
    std::vector<std::weak_ptr<VRN::minizip::ZipReadHandle>> m_retiredHandles;
};

// The entries of the package file at `path`, in central-directory order: opens
// the file through the file operations, reads its directory and closes it.
// Throws 27648 when the file cannot be opened or is not a readable zip.
std::vector<ZipEntryInfo> ListZipPackageEntries(const lmstring& path);
