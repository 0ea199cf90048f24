// The engines' only way to the file system: an abstract file-operations object
// that the host installs once, reached through stdio-like FileOps_* functions.
// Zip, compound-file, encryption, log and filter code all go through here, so a
// test can replace the object (or fail any call) for the whole engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/core/lmstring.h"

namespace VRN {

// Field order is that of the zip library's date record, which copies it as is.
struct LM_FileDateTime {
    int32_t second = 0;
    int32_t minute = 0;
    int32_t hour = 0;
    int32_t day = 0;    // 1-31
    int32_t month = 0;  // 0 = January
    int32_t year = 0;   // e.g. 2012
};

struct LM_FileInfo {
    uint64_t size = 0;
    LM_FileDateTime creation;
    LM_FileDateTime modification;
};

class LM_FileOperations {
public:
    virtual ~LM_FileOperations() = default;

    // Handle operations. A handle is valid from Open until Close, which ends it
    // whether or not the underlying close succeeded.
    virtual void* Open(const lmstring& path, const lmstring& mode) = 0;
    virtual bool Close(void* handle) = 0;
    virtual bool Seek(void* handle, int32_t offset, int32_t origin) = 0;
    virtual int32_t Tell(void* handle) = 0;
    virtual uint32_t Write(void* handle, const void* bytes, uint32_t length) = 0;
    virtual uint32_t Read(void* handle, void* buffer, uint32_t length) = 0;
    virtual bool IsEndOfFile(void* handle) = 0;
    virtual bool Flush(void* handle) = 0;

    // Files and folders.
    virtual bool IsFileEmpty(const lmstring& path) = 0;
    virtual bool FileExists(const lmstring& path) = 0;
    virtual bool DeleteFile(const lmstring& path) = 0;
    virtual bool CopyFile(const lmstring& source, const lmstring& destination) = 0;
    virtual bool MoveFile(const lmstring& source, const lmstring& destination) = 0;
    virtual bool FolderExists(const lmstring& path) = 0;
    virtual bool CreateFolder(const lmstring& path, bool withParents) = 0;
    virtual bool DeleteFolder(const lmstring& path) = 0;
    virtual bool GetFileInfo(const lmstring& path, LM_FileInfo& info) = 0;

    // Paths.
    virtual lmstring TemporaryFileNamed(const lmstring& name) = 0;
    virtual lmstring BackupFileNamed(const lmstring& name) = 0;
    virtual lmstring SupportFileNamed(const lmstring& name, const lmstring& subPath) = 0;
    virtual lmstring FileAtPath(const lmstring& folder, const lmstring& name) = 0;
    virtual lmstring FilePath(const lmstring& path) = 0;
    virtual lmstring FileName(const lmstring& path) = 0;
    virtual lmstring FileExtension(const lmstring& path) = 0;

    // Puts the source file in the destination's place in one step, replacing an
    // existing destination; the source name is gone afterwards. Saves write a
    // temporary file beside the target and replace the target with it, so a
    // failed save never loses the old file. (MoveFile never overwrites.)
    virtual bool ReplaceFile(const lmstring& source, const lmstring& destination) = 0;
};

// Installs the process-wide object; the previous one is released when its last
// reference goes. Handles must be closed through the object that opened them.
void LMInstallFileOperations(std::shared_ptr<LM_FileOperations> operations);
std::shared_ptr<LM_FileOperations> LMInstalledFileOperations();

}  // namespace VRN

// The installer the host creates at launch: the default constructor installs the
// default implementation, the other the given object. It keeps nothing itself.
class LMInitializerFileOperation {
public:
    LMInitializerFileOperation();
    explicit LMInitializerFileOperation(std::shared_ptr<VRN::LM_FileOperations> operations);
};

// stdio-style access to the installed object. Without one, each returns null,
// 0, -1, false or the empty string and does nothing.
void* FileOps_fopen(const char* path, const char* mode);
int FileOps_fclose(void* handle);
size_t FileOps_fread(void* buffer, size_t size, size_t count, void* handle);
size_t FileOps_fwrite(const void* buffer, size_t size, size_t count, void* handle);
int32_t FileOps_ftell(void* handle);
int FileOps_fseek(void* handle, int32_t offset, int origin);
int FileOps_fflush(void* handle);

bool FileOps_FileExists(const lmstring& path);
bool FileOps_DeleteFile(const lmstring& path);
bool FileOps_FolderExists(const lmstring& path);
bool FileOps_DeleteFolder(const lmstring& path);
bool FileOps_CopyFile(const lmstring& source, const lmstring& destination);
bool FileOps_MoveFile(const lmstring& source, const lmstring& destination);
bool FileOps_ReplaceFile(const lmstring& source, const lmstring& destination);
bool FileOps_CreateFolder(const lmstring& path, bool withParents);
bool FileOps_GetFileInfo(const lmstring& path, VRN::LM_FileInfo& info);

lmstring FileOps_TemporaryFileNamed(const lmstring& name);
lmstring FileOps_BackupFileNamed(const lmstring& name);
lmstring FileOps_FilePath(const lmstring& path);
lmstring FileOps_FileName(const lmstring& path);
lmstring FileOps_FileExtension(const lmstring& path);
lmstring FileOps_SupportFileNamed(const lmstring& name, const lmstring& subPath);
lmstring FileOps_FileAtPath(const lmstring& folder, const lmstring& name);

// UTF-8 <-> UTF-16 for paths handed between the engines and the file system.
lmstring FileOps_PathFromUtf8(const char* path);
std::string FileOps_PathToUtf8(const lmstring& path);
