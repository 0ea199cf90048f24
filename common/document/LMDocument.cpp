// The shared document base: opening with the protection check, closing, and the
// open and modify password checks, with the protection state carried across
// launches through the editing state and the password keeper.
#include "common/document/LMDocument.h"

#include "base/core/CsException.h"
#include "common/LM_FileOperations/LM_FileOperations.h"

namespace VRN {

namespace {
constexpr const char* kIsProtectedKey = "Document_IsProtected";
constexpr const char* kPasswordKey = "Document_Password";
}  // namespace

bool LMDocument::Open(const lmstring& path) {
    m_path = path;
    OpenFilter(path);
    m_pFile = FileOps_fopen(FileOps_PathToUtf8(path).c_str(), "r");
    if (m_pFile) {
        try {
            CheckProtection();
        } catch (const CsException& e) {
            FileOps_fclose(m_pFile);
            m_pFile = nullptr;
            throw CsException(e.code);
        }
    }
    return m_pFile != nullptr;
}

bool LMDocument::Close() {
    ReleaseFilter();
    if (m_pFile) {
        FileOps_fclose(m_pFile);
        m_pFile = nullptr;
    }
    return true;
}

bool LMDocument::CheckProtection() {
    bool ok = true;
    if (HasFilter()) {
        bool readOnlyRecommended = false;
        int r;
        try {
            r = QueryProtection(&m_pFile, &m_bHasModifyPassword, &readOnlyRecommended);
        } catch (...) {
            throw CsException(CsError::CannotOpen);
        }
        ok = r == 0;
    }
    if (!m_bProtectionChecked) {
        m_bProtected = !ok;
        m_bProtectionChecked = true;
    }
    return ok;
}

bool LMDocument::IsPasswordRequired() {
    if (!m_bProtectionChecked && !m_bPasswordRestored) CheckProtection();
    return m_bPasswordRestored ? false : m_bProtected;
}

bool LMDocument::ValidateOpenPassword(const std::optional<lmstring>& password) {
    bool required = IsPasswordRequired();
    bool result = !required;
    if (required && password) {
        if (!m_bPasswordRestored) {
            m_password = password;
            SetPassword(password);
            result = CheckProtection();
        } else {
            result = m_password == password;
        }
    }
    return result;
}

bool LMDocument::ValidateModifyPassword(const std::optional<lmstring>& password) {
    if (!m_bProtectionChecked && !m_bPasswordRestored) CheckProtection();
    if (!m_bHasModifyPassword) return true;
    bool ok = CheckModifyPassword(password);
    m_bReadOnly = !ok;
    m_modifyPassword.reset();
    if (ok) m_modifyPassword = password;
    return ok;
}

void LMDocument::SaveState(LMStateCoder& coder) {
    bool protectedFlag = IsPasswordRequired() || (m_bPasswordRestored && m_bProtected);
    coder.EncodeBool(kIsProtectedKey, protectedFlag);
    if (protectedFlag && m_pKeeper && m_password) m_pKeeper->Keep(m_path, *m_password);
}

void LMDocument::RestoreState(const LMStateCoder& coder) {
    if (!coder.DecodeBool(kIsProtectedKey)) return;
    m_bPasswordRestored = true;
    m_bProtected = true;
    m_bReadOnly = true;
    std::optional<lmstring> password;
    if (m_pKeeper) password = m_pKeeper->Find(m_path);
    if (auto saved = coder.DecodeString(kPasswordKey)) password = saved;
    m_password = password;
    SetPassword(password);
    CheckProtection();
}

}  // namespace VRN
