// The zip layer of an OOXML package: reads parts through the zip reader over the
// caller's file handle, stages replaced and deleted parts in a working folder of
// its own, and commits them into a working copy of the zip, which is then saved.
//
// Every archive owns one working folder (unique, under the temporary folder of
// the file operations, removed by the destructor). It holds the working copy of
// the zip, the staged part contents below "parts/", and the part writers'
// temporary files. Part names reach that folder only after IsValidPartName: a
// name with an empty, "." or ".." segment or a "\" never becomes a path.
// Commit and SaveToFile write a new file beside their target and replace the
// target with it only when every write succeeded, so a failure leaves the
// package as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "base/core/lmstring.h"
#include "ooxml/zip/InputStream.h"

class ZipArchiveReader;

namespace VRN::OfficeOpenXML {

class LMZipArchive {
public:
    // Reads a staged part's file.
    class TempFileInputStream : public VRN::InputStream {
    public:
        // Throws 27649 when the file cannot be opened.
        explicit TempFileInputStream(const lmstring& path);
        ~TempFileInputStream() override;
        uint32_t Read(void* buffer, uint32_t size) override;

    private:
        void* file;
    };

    // Touches no file; the working folder is made when first needed.
    LMZipArchive();
    // Closes the zip reader (not the caller's handle) and removes the working
    // folder with everything in it.
    virtual ~LMZipArchive();
    LMZipArchive(const LMZipArchive&) = delete;
    LMZipArchive& operator=(const LMZipArchive&) = delete;

    // Reads the zip directory through `fileHandle`, which stays the caller's and
    // must stay open until the archive is destroyed. 27648 for no readable zip.
    virtual void Open(void* fileHandle);
    // The part's entry as the zip was opened (pending changes not seen); empty
    // when absent. `separate`: through a handle of its own.
    virtual std::shared_ptr<VRN::InputStream> OpenEntryStream(const lmstring& partName, bool separate);
    // The recorded uncompressed size of the part's entry; 0 when absent.
    virtual unsigned PartSize(const lmstring& partName);
    virtual void CloseSeparateReader();

    // The part as it will be after the commit: staged content, nothing for a
    // deleted part, else the zip entry.
    std::shared_ptr<VRN::InputStream> GetPartStream(const lmstring& partName);
    // The closed file at filePath becomes the part's new content (moved, not
    // copied). An invalid part name throws 27651 and leaves the file in place.
    void ReplacePart(const lmstring& partName, const lmstring& filePath);
    // Marks the part for removal. An invalid name that no entry has throws 27651.
    void DeletePart(const lmstring& partName);
    // Entry names of the package as it will be after the commit.
    std::set<lmstring> PartNames();

    // Applies the pending changes to the working zip in one pass: unchanged
    // entries are copied in their stored form, replaced ones rewritten in place,
    // new parts appended in name order. Fails with the zip codes; the working zip
    // and the pending changes are then as they were.
    void Commit();
    // Makes the working zip a copy of the whole source file (-23 when it cannot
    // be created).
    void LoadFromStream(void* sourceHandle);
    // Makes the working zip a copy of the bytes; answers its UTF-8 path.
    std::string LoadFromMemory(const void* data, size_t size);
    // Copies the working zip to the destination handle from its current position
    // and deletes the working zip (-1 when there is none, 27651 when a write fails).
    void SaveToStream(void* destinationHandle);
    // Saves the working zip as the file at `path`: moved there in one step when
    // both are on one file system, else copied into a new file beside it that
    // replaces it at the end. A failure leaves an existing file untouched. The
    // working zip is gone afterwards.
    void SaveToFile(const lmstring& path);

    // The working folder ("/"-terminated), created on first call.
    const lmstring& WorkingFolder();
    const lmstring& WorkingZipPath();

private:
    lmstring StagedPathOf(const lmstring& entryName);
    lmstring StagingFolder();
    // Whether the original zip has the entry: the reader's 27649 becomes false.
    bool HasEntry(const lmstring& entryName) const;
    void CopyWorkingZipTo(void* destination);

    lmstring folder;
    lmstring marker;
    lmstring workingZip;
    std::unique_ptr<ZipArchiveReader> reader;
    std::set<lmstring> replaced;  // entry names
    std::set<lmstring> deleted;   // entry names
};

}  // namespace VRN::OfficeOpenXML
