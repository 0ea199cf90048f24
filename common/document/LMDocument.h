// The base of the editors' engine documents: the open file handle, the file's
// type, the open and modify passwords and the protection flags. Derived
// documents own the filter and answer the filter questions; this class opens and
// closes the file and drives the password checks the shell's validator asks for.
#pragma once

#include <optional>
#include <string>

#include "base/core/lmstring.h"

namespace VRN {

// The editor's saved editing state, as the document reads and writes it.
class LMStateCoder {
public:
    virtual ~LMStateCoder() = default;
    virtual void EncodeBool(const std::string& key, bool value) = 0;
    // False when the key is absent.
    virtual bool DecodeBool(const std::string& key) const = 0;
    virtual std::optional<lmstring> DecodeString(const std::string& key) const = 0;
};

// Where a protected document's open password is kept between launches, tied to
// the document's path; never written into the editing state.
class LMPasswordKeeper {
public:
    virtual ~LMPasswordKeeper() = default;
    virtual void Keep(const lmstring& document, const lmstring& password) = 0;
    virtual std::optional<lmstring> Find(const lmstring& document) const = 0;
};

class LMDocument {
public:
    LMDocument() = default;
    virtual ~LMDocument() = default;
    LMDocument(const LMDocument&) = delete;
    LMDocument& operator=(const LMDocument&) = delete;

    // Makes the filter for the file at path; CsException 1007 when there is none.
    virtual void OpenFilter(const lmstring& path) = 0;
    virtual void ReleaseFilter() = 0;
    // 0 when the file reads with the current password; the filter may replace
    // the handle in *file.
    virtual int QueryProtection(void** file, bool* hasModifyPassword, bool* readOnlyRecommended) = 0;
    virtual bool HasFilter() const = 0;
    virtual void SetReadOnly(bool readOnly) { m_bReadOnly = readOnly; }
    virtual void RestoreState(const LMStateCoder& coder);
    virtual void SaveState(LMStateCoder& coder);
    virtual void SetPassword(const std::optional<lmstring>& password) = 0;
    virtual bool CheckModifyPassword(const std::optional<lmstring>& password) = 0;

    // Makes the filter, opens the file for reading and checks its protection;
    // whether a file is open afterwards. 1007 from the filter passes out; a
    // failed protection check closes the file and throws its code again.
    bool Open(const lmstring& path);
    // Releases the filter and closes the file; always true.
    bool Close();
    bool CheckProtection();
    bool IsPasswordRequired();
    bool ValidateOpenPassword(const std::optional<lmstring>& password);
    bool ValidateModifyPassword(const std::optional<lmstring>& password);

    const std::string& GetFileType() const { return m_type; }
    void* GetFileHandle() const { return m_pFile; }
    const std::optional<lmstring>& GetPassword() const { return m_password; }
    const std::optional<lmstring>& GetModifyPassword() const { return m_modifyPassword; }
    bool IsReadOnly() const { return m_bReadOnly; }
    bool IsProtected() const { return m_bProtected; }
    bool HasModifyPassword() const { return m_bHasModifyPassword; }
    // Not owned; null keeps passwords nowhere.
    void SetPasswordKeeper(LMPasswordKeeper* keeper) { m_pKeeper = keeper; }

protected:
    void* m_pFile = nullptr;
    std::optional<lmstring> m_password;
    std::string m_type;
    bool m_bProtected = false;
    bool m_bHasModifyPassword = false;
    bool m_bProtectionChecked = false;
    std::optional<lmstring> m_modifyPassword;
    bool m_bReadOnly = false;
    lmstring m_name;
    bool m_bPasswordRestored = false;

private:
    lmstring m_path;
    LMPasswordKeeper* m_pKeeper = nullptr;
};

}  // namespace VRN
