// The workbook file filter interface the spreadsheet document loads and saves
// through, and the seam by which the filter libraries (binary workbooks and
// SpreadsheetML packages, built above this library) make themselves available.
#pragma once

#include <cstdint>

#include "base/core/CsString.h"
#include "base/core/lmstring.h"

namespace VRN::TL_Engine {

class CWorkbook;
class TL_IDocumentObserver;

class iTLhFilter {
public:
    // Progress of a load or save; either call may throw to abandon it.
    class iTLhFilterProgress {
    public:
        virtual void SetProgress(unsigned percent) = 0;
        virtual void SetStatusMessage(const CsString& message) = 0;

    protected:
        ~iTLhFilterProgress() = default;
    };

    virtual ~iTLhFilter() = default;
    virtual void Load(void* file, CWorkbook& workbook, iTLhFilterProgress* progress) = 0;
    // Writes the workbook, carrying over from source (a file of the same format,
    // may be null) what the workbook model does not hold.
    virtual void SaveWithSource(void* output, void* source, CWorkbook& workbook, iTLhFilterProgress* progress) = 0;
    virtual void Save(void* output, CWorkbook& workbook, iTLhFilterProgress* progress) = 0;
    // 0 when the file reads with the current password, non-zero when it needs
    // an open password. The filter may replace the handle in *file.
    virtual int GetProtectionInfo(void** file, bool& writeReserved, bool& readOnlyRecommended) {
        (void)file;
        writeReserved = false;
        readOnlyRecommended = false;
        return 0;
    }
    virtual bool CheckWritePassword(void* file, const lmstring& password) {
        (void)file;
        (void)password;
        return true;
    }

    // The observer of the document's edits that a later save with a source of
    // this format needs to put what it carries over where the cells went; null
    // when it needs none. The caller owns it, adds it to the document once the
    // workbook has been loaded and removes it before the document goes.
    virtual TL_IDocumentObserver* MakeEditObserver() { return nullptr; }
    // The workbook has just been written to the file later saves take as their
    // source: what the observer gathered since the older source is let go.
    virtual void ForgetSourceEdits(CWorkbook& workbook) { (void)workbook; }

    // Stores the password and derives the 16 password bytes from its first 16
    // units: each unit's low byte, or its high byte when the low byte is 0.
    void SetPassword(const lmstring& password);
    const lmstring& GetPassword() const { return m_password; }
    const uint8_t* GetPasswordBytes() const { return m_passwordBytes; }

protected:
    lmstring m_password;
    uint8_t m_passwordBytes[16] = {};
};

// What the filter libraries install: makers of the binary workbook filter and of
// the package filter, and the package test. Until installed, no filter can be
// made and no file counts as a package.
struct WorkbookFilterMakers {
    iTLhFilter* (*makeBinaryFilter)();
    iTLhFilter* (*makePackageFilter)(bool macroEnabled);
    // A zip package (or a compound file holding an encrypted one) that is a
    // SpreadsheetML package; macroEnabled from its extension.
    bool (*isSpreadsheetPackageFile)(const char* utf8Path, uint8_t& macroEnabled);
};
void SetWorkbookFilterMakers(const WorkbookFilterMakers* makers);
const WorkbookFilterMakers* GetWorkbookFilterMakers();

// Through the installed makers; null (false) when none is installed.
iTLhFilter* MakeBinaryWorkbookFilter();
iTLhFilter* MakePackageWorkbookFilter(bool macroEnabled);
bool IsSpreadsheetPackageFile(const char* utf8Path, uint8_t& macroEnabled);

}  // namespace VRN::TL_Engine
