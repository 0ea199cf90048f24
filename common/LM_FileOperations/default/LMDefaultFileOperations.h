// The built-in file-operations object: stdio streams for handles, the platform
// layer's file manager and folders for everything else.
#pragma once

#include <mutex>
#include <unordered_set>

#include "common/LM_FileOperations/LM_FileOperations.h"

namespace VRN {

class LMDefaultFileOperations : public LM_FileOperations {
public:
    LMDefaultFileOperations() = default;
    ~LMDefaultFileOperations() override;

    void* Open(const lmstring& path, const lmstring& mode) override;
    bool Close(void* handle) override;
    bool Seek(void* handle, int32_t offset, int32_t origin) override;
    int32_t Tell(void* handle) override;
    uint32_t Write(void* handle, const void* bytes, uint32_t length) override;
    uint32_t Read(void* handle, void* buffer, uint32_t length) override;
    bool IsEndOfFile(void* handle) override;
    bool Flush(void* handle) override;

    bool IsFileEmpty(const lmstring& path) override;
    bool FileExists(const lmstring& path) override;
    bool DeleteFile(const lmstring& path) override;
    bool CopyFile(const lmstring& source, const lmstring& destination) override;
    bool MoveFile(const lmstring& source, const lmstring& destination) override;
    bool FolderExists(const lmstring& path) override;
    bool CreateFolder(const lmstring& path, bool withParents) override;
    bool DeleteFolder(const lmstring& path) override;
    bool GetFileInfo(const lmstring& path, LM_FileInfo& info) override;

    lmstring TemporaryFileNamed(const lmstring& name) override;
    lmstring BackupFileNamed(const lmstring& name) override;
    lmstring SupportFileNamed(const lmstring& name, const lmstring& subPath) override;
    lmstring FileAtPath(const lmstring& folder, const lmstring& name) override;
    lmstring FilePath(const lmstring& path) override;
    lmstring FileName(const lmstring& path) override;
    lmstring FileExtension(const lmstring& path) override;

    bool ReplaceFile(const lmstring& source, const lmstring& destination) override;

private:
    struct FileWrapper;
    // Handles this object handed out and has not closed: anything else given to a
    // handle operation (null, a foreign or closed handle) fails cleanly.
    FileWrapper* Checked(void* handle);

    std::mutex m_mutex;
    std::unordered_set<FileWrapper*> m_open;
};

// Path component helpers in the manner of the platform's path methods:
// joining drops duplicate and trailing slashes; the results keep no trailing "/".
lmstring LMAppendPathComponent(const lmstring& folder, const lmstring& name);
lmstring LMDeleteLastPathComponent(const lmstring& path);
lmstring LMLastPathComponent(const lmstring& path);
lmstring LMPathExtension(const lmstring& path);

}  // namespace VRN
