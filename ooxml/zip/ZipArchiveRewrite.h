// Rewriting a zip package with entries deleted, replaced from files or added:
// the new archive is written to a temporary file beside the package and then
// replaces it in one step, so any failure leaves the package as it was.
#pragma once

#include <string>
#include <vector>

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include "base/core/lmstring.h"
#include "ooxml/zip/ZipFileFunctions.h"

// Each key is `folder` followed by a part name (the entry name in the archive).
// deleteOnly: the named entries are left out. Otherwise each named entry is
// replaced, in its place, by the content of the file at the key's path, and keys
// naming no entry are added at the end in list order. Every other entry is copied
// in its compressed form. The temporary file is the package path followed by
// ".tmp". Throws 27648 when the package cannot be read, 27651 when the new
// archive cannot be written, a replacement file cannot be read or a part name is
// not a safe relative path; the package is then unchanged and the temporary file
// removed.
void RewriteZipArchive(const lmstring& archivePath, const lmstring& folder, std::vector<lmstring> keys,
                       bool deleteOnly);

void DeleteZipEntries(const lmstring& archivePath, const lmstring& folder, const std::vector<lmstring>& keys);

// Adds a deflated entry named `entryName` (UTF-8) holding the whole file at the
// folder followed by entryName, streamed in chunks. DOS date and time 0.
// `status` is the writer's sticky write status (see ZipFileFunctions.h), or null.
void AddZipEntryFromFile(const lmstring& folder, const std::string& entryName, zipFile zipWriter,
                         const ZipWriteStatus* status = nullptr);

// Copies the reader's current entry into the writer without inflating it, under
// the same name, method, date, attributes, size and CRC-32; streamed in chunks.
// With `sourceHandle` (the engine file handle the reader works on) the stored
// bytes are read straight from the file rather than through the library.
void CopyZipEntryRaw(unzFile zipReader, const std::string& entryName, const unz_file_info64& entryInfo,
                     zipFile zipWriter, const ZipWriteStatus* status = nullptr, void* sourceHandle = nullptr);
