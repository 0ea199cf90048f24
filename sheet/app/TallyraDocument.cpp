// Opening a workbook file through the filter its content calls for, loading it
// into a fresh engine, and saving: the new file is written beside the target
// and only a complete write replaces the target.
#include "sheet/app/TallyraDocument.h"

#include <algorithm>
#include <memory>

#include "base/core/CsException.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/DocumentRoot.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/DependencyRecalcEngine.h"

namespace VRN::TL_App {

using namespace VRN::TL_Engine;

const char* const kBinaryWorkbookType = "com.microsoft.excel.xls";
const char* const kPackageWorkbookType = "org.openxmlformats.spreadsheetml.sheet";

namespace {

constexpr const char* kTemporaryName = "currTLDoc.tmp";

lmstring LowerAscii(lmstring s) {
    for (char16_t& c : s)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return s;
}

bool IsMacroExtension(const lmstring& ext) { return ext == u"xlsm" || ext == u"xltm" || ext == u"xlam"; }

void CloseHandle(void*& handle) {
    if (handle) FileOps_fclose(handle);
    handle = nullptr;
}

}  // namespace

void TLDocument::OpenFilter(const lmstring& path) {
    m_filter.reset(createFilter(path, true));
    if (!m_filter) throw CsException(CsError::CannotOpen);
}

int TLDocument::QueryProtection(void** file, bool* hasModifyPassword, bool* readOnlyRecommended) {
    return m_filter->GetProtectionInfo(file, *hasModifyPassword, *readOnlyRecommended);
}

void TLDocument::SetPassword(const std::optional<lmstring>& password) {
    m_filter->SetPassword(password.value_or(lmstring()));
}

bool TLDocument::CheckModifyPassword(const std::optional<lmstring>& password) {
    return m_filter->CheckWritePassword(m_pFile, password.value_or(lmstring()));
}

TLDocument::Filter* TLDocument::createFilter(const std::optional<lmstring>& path, bool sniffContent) {
    if (!path) return nullptr;
    if (sniffContent) {
        uint8_t macroEnabled = 0;
        if (IsSpreadsheetPackageFile(FileOps_PathToUtf8(*path).c_str(), macroEnabled)) {
            m_type = kPackageWorkbookType;
            return MakePackageWorkbookFilter(macroEnabled != 0);
        }
        return MakeBinaryWorkbookFilter();
    }
    lmstring ext = LowerAscii(FileOps_FileExtension(*path));
    if (ext == u"xls" || ext == u"xlt") return MakeBinaryWorkbookFilter();
    if (ext == u"xlsx" || ext == u"xltx") return MakePackageWorkbookFilter(false);
    if (IsMacroExtension(ext)) return MakePackageWorkbookFilter(true);
    return nullptr;
}

TallyraDocument::TallyraDocument() { resetModel(); }

TallyraDocument::TallyraDocument(const lmstring& path) {
    resetModel();
    try {
        Open(path);
    } catch (...) {
        Close();
        throw;
    }
}

TallyraDocument::~TallyraDocument() {
    resetModel();
    Close();
}

TLDocument::Filter* TallyraDocument::createFilterForSave(const lmstring& path, const std::string& typeIdentifier) {
    if (typeIdentifier.empty()) return createFilter(path, false);
    if (typeIdentifier == kPackageWorkbookType)
        // The target's extension keeps a macro-enabled workbook macro-enabled.
        return MakePackageWorkbookFilter(IsMacroExtension(LowerAscii(FileOps_FileExtension(path))));
    return MakeBinaryWorkbookFilter();
}

void TallyraDocument::DropEditObserver() {
    if (m_editObserver && m_pDOM) m_pDOM->RemoveDocumentObserver(m_editObserver.get());
    m_editObserver.reset();
}

void TallyraDocument::resetModel() {
    DropEditObserver();
    delete m_pEngine;
    m_pEngine = nullptr;
    delete m_pStrings;
    m_pStrings = nullptr;
    delete m_pDOM;
    m_pDOM = nullptr;
    m_pWorkbook = nullptr;
    m_pActiveSheet = nullptr;
    m_nActiveSheet = -1;
    m_type = kBinaryWorkbookType;
}

void TallyraDocument::newWorkbook() {
    // The root goes first: it holds the strings and the engine while it closes.
    DropEditObserver();
    delete m_pDOM;
    m_pDOM = nullptr;
    m_pWorkbook = nullptr;
    m_pActiveSheet = nullptr;
    m_nActiveSheet = -1;
    delete m_pStrings;
    m_pStrings = new WorkbookStrings();
    delete m_pEngine;
    m_pEngine = new TL_DependencyRecalcEngine();
    m_pDOM = new Tallyra_DOM(m_pStrings, m_pEngine);
    m_pDOM->NewWorkbook();
    m_pWorkbook = m_pDOM->GetWorkbook();
    if (ISpreadSheet* first = m_pWorkbook->GetSheetCount() > 0 ? m_pWorkbook->GetSheet(0) : nullptr) {
        first->SetDefaultRowHeight(300);
        first->SetDefaultColumnWidth(1000);
    }
    m_pEngine->Build(*m_pWorkbook);
    m_pWorkbook->SetAutoRecalc(true);
    setActiveSheet(0);
}

void TallyraDocument::load(Progress* progress) {
    if (!m_filter || !m_pFile) throw CsException(CsError::CannotOpen);
    newWorkbook();
    m_filter->Load(m_pFile, *m_pWorkbook, progress);
    // Added after loading, so that only the user's edits are logged; made
    // before Close lets the filter go.
    m_editObserver.reset(m_filter->MakeEditObserver());
    if (m_editObserver) m_pDOM->AddDocumentObserver(m_editObserver.get());
    Close();
    m_pEngine->Build(*m_pWorkbook);
    m_pWorkbook->SetAutoRecalc(true);
    m_pEngine->RecalculateAll(*m_pWorkbook);
    // The sheet the file was saved with in front is shown first.
    setActiveSheet(m_pWorkbook->GetActiveSheet());
}

std::string TallyraDocument::fileTypeAtPath(const std::optional<lmstring>& path) {
    if (!path || !FileOps_FileExists(*path)) return std::string();
    uint8_t macroEnabled = 0;
    return IsSpreadsheetPackageFile(FileOps_PathToUtf8(*path).c_str(), macroEnabled) ? kPackageWorkbookType
                                                                                      : kBinaryWorkbookType;
}

void TallyraDocument::setActiveSheet(int index) {
    if (!m_pWorkbook) return;
    m_pActiveSheet = index >= 0 && index < m_pWorkbook->GetSheetCount() ? m_pWorkbook->GetSheet(index) : nullptr;
    m_nActiveSheet = index;
    m_pWorkbook->SetActiveSheet(index);
}

std::string TallyraDocument::ErrorText(const char* key, const lmstring& path) const {
    std::string text = m_lookup ? m_lookup(key) : std::string();
    size_t at = text.find("%@");
    if (at != std::string::npos) text.replace(at, 2, FileOps_PathToUtf8(path));
    return text;
}

bool TallyraDocument::saveToPath(const std::optional<lmstring>& target, const std::optional<lmstring>& source,
                                 Progress* progress, std::string* error) {
    if (!m_pDOM || !m_pWorkbook || !target) return false;

    // Saving over the file itself: the old file is copied to the backup path,
    // which serves as the source; the target stays in place until replaced.
    std::optional<lmstring> sourcePath = source;
    if (source && *source == *target) {
        lmstring backup = FileOps_BackupFileNamed(FileOps_FileName(*source));
        FileOps_DeleteFile(backup);
        lmstring backupFolder = FileOps_FilePath(backup);
        if (!FileOps_FolderExists(backupFolder)) FileOps_CreateFolder(backupFolder, true);
        if (!FileOps_CopyFile(*source, backup)) return false;
        sourcePath = backup;
    }

    lmstring temporary = FileOps_FileAtPath(FileOps_FilePath(*target), kTemporaryName);
    void* output = FileOps_fopen(FileOps_PathToUtf8(temporary).c_str(), "w+");
    // The carried-over records come from the source only, never from an
    // unrelated file already at the target.
    void* input = sourcePath ? FileOps_fopen(FileOps_PathToUtf8(*sourcePath).c_str(), "r") : nullptr;

    bool saved = false;
    std::unique_ptr<Filter> filter;
    if (!output) {
        CloseHandle(input);
        if (error) *error = ErrorText("CantCreateFile", *target);
    } else {
        std::string sourceType = sourcePath ? fileTypeAtPath(sourcePath) : std::string();
        filter.reset(createFilterForSave(*target, sourceType));
        if (filter) {
            if (m_password) filter->SetPassword(*m_password);
            bool copying = sourcePath && (!m_password || sourceType != kPackageWorkbookType) && m_type == sourceType;
            try {
                if (copying)
                    filter->SaveWithSource(output, input, *m_pWorkbook, progress);
                else
                    filter->Save(output, *m_pWorkbook, progress);
                saved = true;
            } catch (...) {
                if (error) *error = ErrorText("CantSaveFile", *target);
            }
        } else if (error) {
            *error = ErrorText("CantSaveFile", *target);
        }
        // A close that fails may have lost buffered bytes: the file is not kept.
        if (FileOps_fclose(output) != 0) saved = false;
        CloseHandle(input);
        if (saved) saved = FileOps_ReplaceFile(temporary, *target);
        if (saved) filter->ForgetSourceEdits(*m_pWorkbook);
    }
    FileOps_DeleteFile(temporary);
    return saved;
}

}  // namespace VRN::TL_App
