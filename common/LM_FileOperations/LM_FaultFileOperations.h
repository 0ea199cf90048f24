// A file-operations object that forwards to another and fails a chosen call:
// the Nth of the selected operations, once or from then on. Reader and writer
// tests install it to walk every failure point of a load or a save.
#pragma once

#include <atomic>

#include "common/LM_FileOperations/LM_FileOperations.h"

namespace VRN {

class LM_FaultFileOperations : public LM_FileOperations {
public:
    enum Op : uint32_t {
        OpOpen = 1u << 0,
        OpClose = 1u << 1,
        OpSeek = 1u << 2,
        OpTell = 1u << 3,
        OpWrite = 1u << 4,
        OpRead = 1u << 5,
        OpFlush = 1u << 6,
        OpDelete = 1u << 7,
        OpCopy = 1u << 8,
        OpMove = 1u << 9,
        OpReplace = 1u << 10,
        OpCreateFolder = 1u << 11,
        OpAll = 0xFFFFFFFFu,
    };

    explicit LM_FaultFileOperations(std::shared_ptr<LM_FileOperations> inner) : m_inner(std::move(inner)) {}

    // Fails the nth (from 1) call of the operations in mask; n = 0 fails nothing.
    // With persistent set, every selected call from the nth on fails.
    void FailAt(uint32_t mask, uint64_t n, bool persistent = false) {
        m_mask = mask;
        m_failAt = n;
        m_persistent = persistent;
        m_calls = 0;
        m_fired = false;
    }
    // Selected calls seen since FailAt, and whether a failure was injected.
    uint64_t Calls() const { return m_calls; }
    bool Fired() const { return m_fired; }

    void* Open(const lmstring& path, const lmstring& mode) override {
        return Fail(OpOpen) ? nullptr : m_inner->Open(path, mode);
    }
    bool Close(void* handle) override {
        // A failed close still ends the handle, as a real one does.
        bool ok = m_inner->Close(handle);
        return Fail(OpClose) ? false : ok;
    }
    bool Seek(void* h, int32_t offset, int32_t origin) override {
        return Fail(OpSeek) ? false : m_inner->Seek(h, offset, origin);
    }
    int32_t Tell(void* h) override { return Fail(OpTell) ? -1 : m_inner->Tell(h); }
    uint32_t Write(void* h, const void* bytes, uint32_t length) override {
        return Fail(OpWrite) ? 0 : m_inner->Write(h, bytes, length);
    }
    uint32_t Read(void* h, void* buffer, uint32_t length) override {
        return Fail(OpRead) ? 0 : m_inner->Read(h, buffer, length);
    }
    bool IsEndOfFile(void* h) override { return m_inner->IsEndOfFile(h); }
    bool Flush(void* h) override { return Fail(OpFlush) ? false : m_inner->Flush(h); }

    bool IsFileEmpty(const lmstring& p) override { return m_inner->IsFileEmpty(p); }
    bool FileExists(const lmstring& p) override { return m_inner->FileExists(p); }
    bool DeleteFile(const lmstring& p) override { return Fail(OpDelete) ? false : m_inner->DeleteFile(p); }
    bool CopyFile(const lmstring& s, const lmstring& d) override {
        return Fail(OpCopy) ? false : m_inner->CopyFile(s, d);
    }
    bool MoveFile(const lmstring& s, const lmstring& d) override {
        return Fail(OpMove) ? false : m_inner->MoveFile(s, d);
    }
    bool FolderExists(const lmstring& p) override { return m_inner->FolderExists(p); }
    bool CreateFolder(const lmstring& p, bool parents) override {
        return Fail(OpCreateFolder) ? false : m_inner->CreateFolder(p, parents);
    }
    bool DeleteFolder(const lmstring& p) override { return Fail(OpDelete) ? false : m_inner->DeleteFolder(p); }
    bool GetFileInfo(const lmstring& p, LM_FileInfo& info) override { return m_inner->GetFileInfo(p, info); }
    lmstring TemporaryFileNamed(const lmstring& n) override { return m_inner->TemporaryFileNamed(n); }
    lmstring BackupFileNamed(const lmstring& n) override { return m_inner->BackupFileNamed(n); }
    lmstring SupportFileNamed(const lmstring& n, const lmstring& s) override {
        return m_inner->SupportFileNamed(n, s);
    }
    lmstring FileAtPath(const lmstring& f, const lmstring& n) override { return m_inner->FileAtPath(f, n); }
    lmstring FilePath(const lmstring& p) override { return m_inner->FilePath(p); }
    lmstring FileName(const lmstring& p) override { return m_inner->FileName(p); }
    lmstring FileExtension(const lmstring& p) override { return m_inner->FileExtension(p); }
    bool ReplaceFile(const lmstring& s, const lmstring& d) override {
        return Fail(OpReplace) ? false : m_inner->ReplaceFile(s, d);
    }

private:
    bool Fail(Op op) {
        if (!(m_mask & op) || m_failAt == 0) return false;
        uint64_t n = ++m_calls;
        bool fail = m_persistent ? n >= m_failAt : n == m_failAt;
        if (fail) m_fired = true;
        return fail;
    }

    std::shared_ptr<LM_FileOperations> m_inner;
    uint32_t m_mask = 0;
    uint64_t m_failAt = 0;
    bool m_persistent = false;
    std::atomic<uint64_t> m_calls{0};
    std::atomic<bool> m_fired{false};
};

}  // namespace VRN
