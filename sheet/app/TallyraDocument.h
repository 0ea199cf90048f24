// The spreadsheet editor's engine document: chooses the workbook filter for a
// file, loads the workbook into a new document root and saves it back through a
// temporary file that replaces the target in one step.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/document/LMDocument.h"
#include "sheet/engine/WorkbookFilter.h"

namespace VRN::TL_Engine {
class CWorkbook;
class ISpreadSheet;
class Tallyra_DOM;
class TL_DependencyRecalcEngine;
class TL_IDocumentObserver;
}  // namespace VRN::TL_Engine

namespace VRN::TL_App {

class WorkbookStrings;

// Type identifiers of the two workbook formats.
extern const char* const kBinaryWorkbookType;   // "com.microsoft.excel.xls"
extern const char* const kPackageWorkbookType;  // "org.openxmlformats.spreadsheetml.sheet"

// The part of the document that owns the current filter.
class TLDocument : public VRN::LMDocument {
public:
    using Filter = VRN::TL_Engine::iTLhFilter;

    void OpenFilter(const lmstring& path) override;
    void ReleaseFilter() override { m_filter.reset(); }
    int QueryProtection(void** file, bool* hasModifyPassword, bool* readOnlyRecommended) override;
    bool HasFilter() const override { return m_filter != nullptr; }
    void SetPassword(const std::optional<lmstring>& password) override;
    bool CheckModifyPassword(const std::optional<lmstring>& password) override;

    // A new filter owned by the caller, or null when none fits: by the file's
    // content when sniffContent is set, else by its lower-cased extension.
    virtual Filter* createFilter(const std::optional<lmstring>& path, bool sniffContent);
    Filter* GetFilter() const { return m_filter.get(); }

protected:
    std::shared_ptr<Filter> m_filter;
};

class TallyraDocument : public TLDocument {
public:
    using Progress = VRN::TL_Engine::iTLhFilter::iTLhFilterProgress;
    // Looks an interface-strings key up; the error texts of saving come from it.
    using TextLookup = std::function<std::string(const std::string& key)>;

    TallyraDocument();
    // Opens the file and makes its filter; CsException 1007 when none fits.
    explicit TallyraDocument(const lmstring& path);
    ~TallyraDocument() override;

    // A new filter for saving to path: by the source's type identifier, by the
    // target's extension when there is none.
    virtual Filter* createFilterForSave(const lmstring& path, const std::string& typeIdentifier);

    void newWorkbook();
    // Loads the opened file; CsException 1007 without a filter or open file, the
    // filter's own errors as they are. The filter's edit observer, if it has
    // one, then follows the document's edits for later saves from that file.
    void load(Progress* progress);
    // True only when the target was replaced by the new file. On any failure the
    // target is left as it was and the temporary file removed. After a save the
    // target is the source of later saves: the edits logged before are let go.
    bool saveToPath(const std::optional<lmstring>& target, const std::optional<lmstring>& source,
                    Progress* progress, std::string* error);
    // Empty when there is no file at path.
    std::string fileTypeAtPath(const std::optional<lmstring>& path);
    void setActiveSheet(int index);
    void resetModel();

    VRN::TL_Engine::Tallyra_DOM* getDOM() const { return m_pDOM; }
    VRN::TL_Engine::CWorkbook* getWorkbook() const { return m_pWorkbook; }
    VRN::TL_Engine::ISpreadSheet* getActiveSheet() const { return m_pActiveSheet; }
    int getActiveSheetIndex() const { return m_nActiveSheet; }
    void SetTextLookup(TextLookup lookup) { m_lookup = std::move(lookup); }

private:
    std::string ErrorText(const char* key, const lmstring& path) const;
    void DropEditObserver();

    VRN::TL_Engine::TL_DependencyRecalcEngine* m_pEngine = nullptr;
    WorkbookStrings* m_pStrings = nullptr;
    VRN::TL_Engine::Tallyra_DOM* m_pDOM = nullptr;
    std::unique_ptr<VRN::TL_Engine::TL_IDocumentObserver> m_editObserver;
    VRN::TL_Engine::CWorkbook* m_pWorkbook = nullptr;
    VRN::TL_Engine::ISpreadSheet* m_pActiveSheet = nullptr;
    int m_nActiveSheet = -1;
    TextLookup m_lookup;
};

}  // namespace VRN::TL_App
