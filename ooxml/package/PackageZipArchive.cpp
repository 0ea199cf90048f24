// Staging, commit and save of a package's zip: the per-archive working folder,
// the one-pass rewrite of the working zip and the whole-file copies.
#include "ooxml/package/PackageZipArchive.h"

#include <map>
#include <new>
#include <utf8cpp/utf8.h>
#include <vector>

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include "base/core/CsException.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "ooxml/package/PackagePartNames.h"
#include "ooxml/zip/ZipArchiveReader.h"
#include "ooxml/zip/ZipArchiveRewrite.h"
#include "ooxml/zip/ZipEntryName.h"
#include "ooxml/zip/ZipErrors.h"
#include "ooxml/zip/ZipFileFunctions.h"
#include "platform/foundation/FileManager.h"

namespace VRN::OfficeOpenXML {

namespace {

constexpr int32_t kWorkingZipNotCreated = -23;
constexpr int32_t kWorkingZipNotOpened = -1;
constexpr size_t kCopyBlock = 4096;

std::string Utf8(const lmstring& s) { return FileOps_PathToUtf8(s); }

std::string EntryUtf8(const lmstring& name) {
    std::string out;
    try {
        utf8::utf16to8(name.begin(), name.end(), std::back_inserter(out));
    } catch (const utf8::exception&) {
        throw CsException(ZipError::CannotWrite);
    }
    return out;
}

// Copies from the start of `source` to the current position of `destination`.
void CopyWholeFile(void* source, void* destination) {
    if (FileOps_fseek(source, 0, 0) != 0) throw CsException(ZipError::CannotRead);
    unsigned char buffer[kCopyBlock];
    while (true) {
        size_t got = FileOps_fread(buffer, 1, kCopyBlock, source);
        if (got == 0) break;
        if (FileOps_fwrite(buffer, 1, got, destination) != got) throw CsException(ZipError::CannotWrite);
    }
}

struct FileCloser {
    void* file = nullptr;
    ~FileCloser() {
        if (file) FileOps_fclose(file);
    }
    // Closes now; a failed close is a failed write.
    void CloseChecked() {
        void* f = file;
        file = nullptr;
        if (FileOps_fclose(f) != 0) throw CsException(ZipError::CannotWrite);
    }
};

// What the commit holds open; released on every way out of it.
struct CommitState {
    void* source = nullptr;
    unzFile reader = nullptr;
    zipFile writer = nullptr;
    lmstring tempPath;
    bool done = false;

    ~CommitState() {
        if (reader) unzClose(reader);
        if (writer) zipClose(writer, nullptr);
        if (source) FileOps_fclose(source);
        if (!done && !tempPath.empty()) FileOps_DeleteFile(tempPath);
    }
};

void CheckWrite(int rc, const ZipWriteStatus& status) {
    if (rc != ZIP_OK || status.failed) throw CsException(ZipError::CannotWrite);
}

}  // namespace

LMZipArchive::TempFileInputStream::TempFileInputStream(const lmstring& path)
    : file(FileOps_fopen(Utf8(path).c_str(), "rb")) {
    if (!file) throw CsException(ZipError::NoEntry);
}

LMZipArchive::TempFileInputStream::~TempFileInputStream() { FileOps_fclose(file); }

uint32_t LMZipArchive::TempFileInputStream::Read(void* buffer, uint32_t size) {
    if (!buffer || size == 0) return 0;
    return static_cast<uint32_t>(FileOps_fread(buffer, 1, size, file));
}

LMZipArchive::LMZipArchive() = default;

LMZipArchive::~LMZipArchive() {
    reader.reset();
    if (!folder.empty()) FileOps_DeleteFolder(folder);
    if (!marker.empty()) FileOps_DeleteFile(marker);
}

const lmstring& LMZipArchive::WorkingFolder() {
    if (!folder.empty()) return folder;
    // A unique owner-only file reserves the name; the folder beside it carries
    // the same name, so no two archives (or processes) share a folder.
    lmstring root = FileOps_FilePath(FileOps_TemporaryFileNamed(lmstring(u"lmpkg")));
    if (root.empty()) throw CsException(kWorkingZipNotCreated);
    std::string made = platform::foundation::FileManager::makeTemporaryFile(Utf8(root), "lmpkg-");
    if (made.empty()) throw CsException(kWorkingZipNotCreated);
    lmstring reserved = FileOps_PathFromUtf8(made.c_str());
    lmstring made_folder = reserved + u".d";
    if (!FileOps_CreateFolder(made_folder, false)) {
        FileOps_DeleteFile(reserved);
        throw CsException(kWorkingZipNotCreated);
    }
    marker = reserved;
    folder = made_folder + u"/";
    workingZip = folder + u"package.zip";
    return folder;
}

const lmstring& LMZipArchive::WorkingZipPath() {
    WorkingFolder();
    return workingZip;
}

lmstring LMZipArchive::StagingFolder() { return WorkingFolder() + u"parts/"; }

lmstring LMZipArchive::StagedPathOf(const lmstring& entryName) { return ZipWorkingPath(StagingFolder(), entryName); }

bool LMZipArchive::HasEntry(const lmstring& entryName) const {
    if (!reader) return false;
    try {
        return reader->HasEntry(entryName);
    } catch (const CsException& e) {
        if (e.code == ZipError::NoEntry) return false;
        throw;
    }
}

void LMZipArchive::Open(void* fileHandle) {
    auto fresh = std::make_unique<ZipArchiveReader>();
    fresh->Open(fileHandle);
    reader = std::move(fresh);
}

std::shared_ptr<VRN::InputStream> LMZipArchive::OpenEntryStream(const lmstring& partName, bool separate) {
    if (!reader) return nullptr;
    try {
        return reader->OpenEntryStream(EntryNameOf(partName), separate);
    } catch (const CsException& e) {
        if (e.code == ZipError::NoEntry) return nullptr;
        throw;
    }
}

unsigned LMZipArchive::PartSize(const lmstring& partName) {
    if (!reader) return 0;
    try {
        return reader->FindEntry(EntryNameOf(partName)).uncompressedSize;
    } catch (const CsException& e) {
        if (e.code == ZipError::NoEntry) return 0;
        throw;
    }
}

void LMZipArchive::CloseSeparateReader() {
    if (reader) reader->CloseSeparateHandle();
}

std::shared_ptr<VRN::InputStream> LMZipArchive::GetPartStream(const lmstring& partName) {
    lmstring entry = EntryNameOf(partName);
    if (replaced.count(entry)) return std::make_shared<TempFileInputStream>(StagedPathOf(entry));
    if (deleted.count(entry)) return nullptr;
    return OpenEntryStream(entry, false);
}

void LMZipArchive::ReplacePart(const lmstring& partName, const lmstring& filePath) {
    lmstring entry = EntryNameOf(partName);
    if (!IsSafeZipPartName(entry)) throw CsException(ZipError::CannotWrite);
    lmstring staged = StagedPathOf(entry);
    FileOps_DeleteFile(staged);
    lmstring parent = staged.substr(0, staged.rfind(u'/'));
    if (!FileOps_FolderExists(parent) && !FileOps_CreateFolder(parent, true))
        throw CsException(ZipError::CannotWrite);
    if (!FileOps_MoveFile(filePath, staged)) throw CsException(ZipError::CannotWrite);
    deleted.erase(entry);
    replaced.insert(entry);
}

void LMZipArchive::DeletePart(const lmstring& partName) {
    lmstring entry = EntryNameOf(partName);
    if (!IsSafeZipPartName(entry) && !HasEntry(entry)) throw CsException(ZipError::CannotWrite);
    replaced.erase(entry);
    deleted.insert(entry);
}

std::set<lmstring> LMZipArchive::PartNames() {
    std::set<lmstring> names;
    if (reader) {
        for (const ZipEntryInfo& e : reader->ListEntries())
            if (!replaced.count(e.name) && !deleted.count(e.name)) names.insert(e.name);
    }
    names.insert(replaced.begin(), replaced.end());
    return names;
}

void LMZipArchive::Commit() {
    if (workingZip.empty() || !FileOps_FileExists(workingZip)) throw CsException(ZipError::CannotRead);

    std::map<std::string, bool> toReplace;  // UTF-8 name -> written
    std::set<std::string> toDelete;
    std::vector<std::string> replaceOrder;
    for (const lmstring& name : replaced) {
        std::string u = EntryUtf8(name);
        toReplace.emplace(u, false);
        replaceOrder.push_back(u);
    }
    for (const lmstring& name : deleted) toDelete.insert(EntryUtf8(name));
    lmstring staging = replaced.empty() ? lmstring() : StagingFolder();

    CommitState state;
    state.source = FileOps_fopen(Utf8(workingZip).c_str(), "rb");
    if (!state.source) throw CsException(ZipError::CannotRead);
    state.reader = OpenZipOverHandle(state.source);

    state.tempPath = workingZip + u".tmp";
    FileOps_DeleteFile(state.tempPath);
    ZipWriteStatus status;
    zlib_filefunc64_def table;
    FillCheckedEngineFileFunctions(&table, &status);
    state.writer = zipOpen2_64(Utf8(state.tempPath).c_str(), APPEND_STATUS_CREATE, nullptr, &table);
    if (!state.writer || status.failed) throw CsException(ZipError::CannotWrite);

    int err = unzGoToFirstFile(state.reader);
    while (err == UNZ_OK) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(state.reader, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            throw CsException(ZipError::CannotRead);
        std::string name(info.size_filename, '\0');
        if (unzGetCurrentFileInfo64(state.reader, &info, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0) !=
            UNZ_OK)
            throw CsException(ZipError::CannotRead);
        if (name.find('\0') != std::string::npos) name.resize(name.find('\0'));

        auto r = toReplace.find(name);
        if (r != toReplace.end()) {
            // The new content takes the place of the first entry of that name;
            // later entries of the same name are dropped with it.
            if (!r->second) {
                r->second = true;
                AddZipEntryFromFile(staging, name, state.writer, &status);
            }
        } else if (!toDelete.count(name)) {
            CopyZipEntryRaw(state.reader, name, info, state.writer, &status);
        }
        err = unzGoToNextFile(state.reader);
    }
    if (err != UNZ_END_OF_LIST_OF_FILE) throw CsException(ZipError::CannotRead);

    for (const std::string& name : replaceOrder) {
        bool& written = toReplace[name];
        if (written) continue;
        written = true;
        AddZipEntryFromFile(staging, name, state.writer, &status);
    }

    int rc = zipClose(state.writer, nullptr);
    state.writer = nullptr;
    CheckWrite(rc, status);
    rc = unzClose(state.reader);
    state.reader = nullptr;
    if (rc != UNZ_OK) throw CsException(ZipError::CannotRead);
    void* source = state.source;
    state.source = nullptr;
    FileOps_fclose(source);

    if (!FileOps_ReplaceFile(state.tempPath, workingZip)) throw CsException(ZipError::CannotWrite);
    state.done = true;

    replaced.clear();
    deleted.clear();
    lmstring stagingFolder = folder + u"parts";
    if (FileOps_FolderExists(stagingFolder)) FileOps_DeleteFolder(stagingFolder);
}

void LMZipArchive::LoadFromStream(void* sourceHandle) {
    lmstring path = WorkingZipPath();
    FileCloser out{FileOps_fopen(Utf8(path).c_str(), "wb")};
    if (!out.file) throw CsException(kWorkingZipNotCreated);
    CopyWholeFile(sourceHandle, out.file);
    out.CloseChecked();
}

std::string LMZipArchive::LoadFromMemory(const void* data, size_t size) {
    lmstring path = WorkingZipPath();
    FileCloser out{FileOps_fopen(Utf8(path).c_str(), "wb")};
    if (!out.file) throw CsException(kWorkingZipNotCreated);
    if (size > 0 && FileOps_fwrite(data, size, 1, out.file) != 1) throw CsException(ZipError::CannotWrite);
    out.CloseChecked();
    return Utf8(path);
}

void LMZipArchive::CopyWorkingZipTo(void* destination) {
    if (workingZip.empty()) throw CsException(kWorkingZipNotOpened);
    FileCloser in{FileOps_fopen(Utf8(workingZip).c_str(), "rb")};
    if (!in.file) throw CsException(kWorkingZipNotOpened);
    CopyWholeFile(in.file, destination);
}

void LMZipArchive::SaveToStream(void* destinationHandle) {
    CopyWorkingZipTo(destinationHandle);
    FileOps_DeleteFile(workingZip);
}

void LMZipArchive::SaveToFile(const lmstring& path) {
    if (workingZip.empty() || !FileOps_FileExists(workingZip)) throw CsException(kWorkingZipNotOpened);
    // On the same file system the working zip itself takes the file's place.
    if (FileOps_ReplaceFile(workingZip, path)) return;
    lmstring parent = FileOps_FilePath(path);
    std::string made = platform::foundation::FileManager::makeTemporaryFile(Utf8(parent.empty() ? lmstring(u".") : parent),
                                                                             ".lmsave-");
    if (made.empty()) throw CsException(ZipError::CannotWrite);
    lmstring temp = FileOps_PathFromUtf8(made.c_str());
    struct Remover {
        lmstring path;
        ~Remover() {
            if (!path.empty()) FileOps_DeleteFile(path);
        }
    } remover{temp};

    FileCloser out{FileOps_fopen(made.c_str(), "wb")};
    if (!out.file) throw CsException(ZipError::CannotWrite);
    CopyWorkingZipTo(out.file);
    out.CloseChecked();
    if (!FileOps_ReplaceFile(temp, path)) throw CsException(ZipError::CannotWrite);
    remover.path.clear();
    FileOps_DeleteFile(workingZip);
}

}  // namespace VRN::OfficeOpenXML
