// Small zip utilities for interface-layer code that works with UTF-8 paths and
// byte vectors: list and read archives, create them and add entries, and a
// seekable byte source over memory. All file access goes through FileOps.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include "ooxml/zip/ZipFileFunctions.h"

// The failure the utility classes raise: name "MiniZipWrapper" and a reason.
class ApplicationException : public std::runtime_error {
public:
    ApplicationException(std::string name, std::string reason)
        : std::runtime_error(reason), m_name(std::move(name)), m_reason(std::move(reason)) {}
    const std::string& name() const { return m_name; }
    const std::string& reason() const { return m_reason; }

private:
    std::string m_name;
    std::string m_reason;
};

// A seekable read position over bytes the caller keeps alive (not copied).
class MiniZipInMemoryWrapper {
public:
    explicit MiniZipInMemoryWrapper(const std::vector<uint8_t>& data) : m_data(&data) {}
    // origin 0 start, 1 current position, 2 end; others change nothing. Answers 0.
    int seek(int32_t offset, int origin);
    // Copies up to `length` bytes from the position; a read past the end is
    // shortened to what remains. Answers the count copied.
    int32_t read(int32_t length, void* buffer);
    int32_t tell() const { return m_filePosition; }

private:
    const std::vector<uint8_t>* m_data;
    int32_t m_filePosition = 0;
};

// What the reading classes share: the name list and whole-entry reads.
class MiniZipReadSide {
public:
    const std::vector<std::string>& getFileList() const { return m_fileTable; }
    // The entry count from the archive's global information.
    uint64_t getFileCount() const;
    // The uncompressed bytes of the entry (a leading "/" is dropped; names match
    // case-sensitively), or nothing when there is no such entry. A damaged entry,
    // a CRC mismatch or an entry larger than the in-memory ceiling raises.
    std::optional<std::vector<uint8_t>> getBytes(const std::string& name);

protected:
    void prepareZipForUse();
    unzFile m_unzFile = nullptr;
    std::vector<std::string> m_fileTable;
};

// What the writing classes share: adding entries and closing the archive.
class MiniZipWriteSide {
public:
    // Adds the file at `file` (UTF-8 path) as entry `name`, dated with the
    // file's modification time; false when no archive is open or anything fails.
    bool addFileToZip(const std::string& file, const std::string& name);
    // Adds `data` as entry `name` with DOS date 0.
    bool addFile(const std::string& name, const std::vector<uint8_t>& data);
    // Closes the archive; false when none was open or the close failed.
    bool closeZipFile2();

protected:
    zipFile m_zipFile = nullptr;
    // A failed write or seek makes the archive unusable: every later add and the
    // close answer false.
    ZipWriteStatus m_status;
};

// A zip reader over an engine file handle that the caller keeps open.
class MiniZipReader : public MiniZipReadSide {
public:
    explicit MiniZipReader(void* handle);
    MiniZipReader(const MiniZipReader&) = delete;
    MiniZipReader& operator=(const MiniZipReader&) = delete;
    ~MiniZipReader();
};

// Reads archives opened by path and creates archives by path.
class MiniZipWrapper : public MiniZipReadSide, public MiniZipWriteSide {
public:
    MiniZipWrapper() = default;
    MiniZipWrapper(const MiniZipWrapper&) = delete;
    MiniZipWrapper& operator=(const MiniZipWrapper&) = delete;
    ~MiniZipWrapper();

    bool isOpen() const { return m_unzFile != nullptr; }
    // Opens the archive at `path` (ASCII only) for reading.
    void open(const std::string& path);
    // Takes over a zip read handle that is already open.
    void openFromUnzFile(unzFile reader);
    void closeCurrentZip();
    // Creates a new archive at `path` (UTF-8).
    bool createZipFile(const std::string& path);
};

// A zip writer over an engine file handle that the caller keeps open.
class MiniZipWriter : public MiniZipWriteSide {
public:
    MiniZipWriter(void* handle, bool append);
    MiniZipWriter(const MiniZipWriter&) = delete;
    MiniZipWriter& operator=(const MiniZipWriter&) = delete;
    ~MiniZipWriter();
};
