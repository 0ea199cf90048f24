// Loading an Excel 97-2003 workbook into the engine in its fixed order of steps
// (globals, then every sheet in file order), the file-sharing checks, and the
// installation of the filter for the spreadsheet document.
#include <memory>

#include "RXF_Excel/src/XlObjectModel/XlColumns.h"
#include "RXF_Excel/src/XlObjectModel/XlFormatting.h"
#include "RXF_Excel/src/XlObjectModel/XlFormulaProcessor.h"
#include "RXF_Excel/src/XlObjectModel/XlLinks.h"
#include "RXF_Excel/src/XlObjectModel/XlNames.h"
#include "RXF_Excel/src/XlObjectModel/XlRows.h"
#include "RXF_Excel/src/XlObjectModel/XlSharedStrings.h"
#include "RXF_Excel/src/XlObjectModel/XlSheetViews.h"
#include "RXF_Excel/src/XlObjectModel/XlWorkbookGlobals.h"
#include "RXF_Excel/src/XlObjectModel/XlWorksheetSettings.h"
#include "base/core/CsException.h"
#include "base/crypto/PasswordVerifier.h"
#include "sheet/engine/EngineLimits.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/FormulaLinks.h"
#include "sheet/xls/TLhFilter.h"
#include "sheet/xls/TLhFilterLoading.h"
#include "sheet/xls/XlBinaryReader.h"

namespace VRN::XlsFilter {

using namespace VRN::TL_Engine;

namespace {

// A workbook that cannot be opened: it needs a password, or the one given is wrong.
constexpr int32_t kCannotOpenWorkbook = -46;
constexpr int32_t kChartSheetType = 2;
constexpr int kEngineChartSheet = 1;

// The sheet names the reader hands out, released with the list.
struct SheetNameList {
    ChVector<OcText*> names;
    ~SheetNameList() {
        for (OcText* t : names) delete t;
    }
};

class Loader {
public:
    Loader(XlBinaryReader& reader, CWorkbook& workbook, LoadProgress& progress)
        : m_reader(reader), m_workbook(workbook), m_progress(progress) {}

    void Run() {
        m_workbook.GetPalette().Clear();
        m_workbook.GetFonts().Clear();
        m_workbook.GetContentFormats().Clear();
        m_workbook.GetStyles().Clear();
        m_workbook.GetCellFormats().Clear();
        m_workbook.GetStringTable().Clear();
        m_progress.Set(0);

        XlDocumentProperties properties;
        m_reader.GetDocumentProperties(&properties);
        if (properties.dateBase == 1904) m_workbook.SetDateSystem(1904);
        m_progress.Set(1);

        LoadGlobalsFormats();

        auto links = std::make_unique<XlLinkTable>();
        m_reader.ReadLinkTable(links.get());
        m_progress.Set(28);
        auto names = std::make_unique<XlNameTable>();
        m_reader.ReadNameTable(names.get());
        XlNameTable*& heldNames = m_workbook.GetNameTableHolder();
        delete heldNames;
        heldNames = names.release();
        m_progress.Set(29);
        SheetNameList sheetNames;
        m_reader.SheetNames(sheetNames.names);
        m_progress.Set(30);

        auto windows = std::make_unique<XlDocumentPresentationTable>();
        m_reader.ReadDocumentPresentations(windows.get());
        const int32_t activeSheet = windows->Count() ? windows->GetPresentation(0)->activeSheet : 0;
        windows.reset();

        XlFormulaProcessor formulas;
        formulas.Init(m_reader.GlobalsVersion());

        const uint32_t count = m_reader.SheetCount();
        m_progress.BeginSheets(count);
        bool automatic = false;
        for (uint32_t i = 0; i < count; ++i) LoadSheet(i, *sheetNames.names.At(i), formulas, automatic);

        m_workbook.SetAutoRecalc(automatic);
        m_reader.Close();
        m_progress.Set(100);

        // Every sheet gets its own entry in the link table, the one formulas
        // reach other sheets through; the file order is what saving copies by.
        XlLinkTable*& heldLinks = m_workbook.GetLinkTableHolder();
        delete heldLinks;
        heldLinks = links.release();
        for (int32_t s = 0; s < m_workbook.GetSheetCount(); ++s) FormulaLinks()->xtiForSheets(m_workbook, s, s);
        m_workbook.SnapshotFileOrder();
        // The workbook takes an active sheet only among the sheets it holds,
        // so the first window's choice is applied once every sheet is there.
        m_workbook.SetActiveSheet(activeSheet);
    }

private:
    void LoadGlobalsFormats() {
        auto fonts = std::make_unique<XlFontTable>();
        m_reader.ReadFontTable(fonts.get());
        m_progress.Set(2);
        auto numberFormats = std::make_unique<XlContentFormatTable>();
        m_reader.ReadFormatTable(numberFormats.get());
        m_progress.Set(3);
        auto cellFormats = std::make_unique<XlCellFormatTable>();
        m_reader.ReadCellFormatTable(cellFormats.get());
        m_progress.Set(4);
        auto styles = std::make_unique<XlStyleTable>();
        m_reader.ReadStyleTable(styles.get());
        m_progress.Set(5);
        auto colours = std::make_unique<XlColorTable>();
        m_reader.ReadColorTable(colours.get());
        m_progress.Set(6);
        auto strings = std::make_unique<XlStringTable>();
        m_reader.ReadStringTable(strings.get());
        m_progress.Set(7);

        LoadSharedStrings(*strings, m_workbook, &m_progress);
        m_maps.sharedStrings = m_workbook.GetStringTable().GetCount();
        strings.reset();
        LoadPalette(*colours, m_workbook, m_maps);
        LoadFonts(*fonts, m_workbook, m_maps);
        LoadNumberFormats(*numberFormats, m_workbook, m_maps);
        LoadCellFormats(*cellFormats, m_workbook, m_maps);
    }

    ISpreadSheet& SheetAt(uint32_t index, const CsString& name, int32_t type) {
        const int kind = type == kChartSheetType ? kEngineChartSheet : 0;
        if (index == 0 && m_workbook.GetSheetCount() > 0) {
            ISpreadSheet* first = m_workbook.GetSheet(0);
            if (type == kChartSheetType) first->SetSheetKind(kEngineChartSheet);
            return *first;
        }
        std::unique_ptr<ISpreadSheet> sheet(CreateSheet(&m_workbook, name, kind, kSheetRows, kSheetColumns));
        m_workbook.AppendSheet(sheet.get());
        return *sheet.release();
    }

    void LoadSheet(uint32_t index, const OcText& nameText, XlFormulaProcessor& formulas, bool& automatic) {
        const int32_t type = m_reader.SheetType(index);
        m_reader.SelectSubstream(int32_t(index));
        const CsString name = TextToString(nameText);
        ISpreadSheet& sheet = SheetAt(index, name, type);
        sheet.SetName(name);
        const bool cells = type < kChartSheetType;
        if (cells) {
            XlCalculationProperties calculation;
            m_reader.GetCalculationProperties(&calculation);
            if (calculation.calcMode != 0) automatic = true;
        }
        XlWorksheetProperties properties;
        m_reader.GetWorksheetProperties(&properties);
        sheet.SetDefaultColumnWidth(int(properties.defaultColumnWidth) * 120);
        sheet.SetDefaultRowHeight(properties.defaultRowHeight);
        // Kept so that a save writes the sheet's rows hidden by default again.
        sheet.SetRowsHiddenByDefault(properties.rowsHidden != 0);
        if (cells) {
            // A base cell names a shared or array formula of its own sheet: one
            // left over from an earlier sheet must never serve this one.
            if (XlBaseFormulaTable* bases = formulas.Table()) bases->Clear();
            auto columns = std::make_unique<XlColumnTable>();
            m_reader.ReadColumnTable(columns.get());
            LoadColumns(*columns, sheet, m_maps);
            auto block = std::make_unique<XlRowBlock>();
            while (m_reader.HasRowBlock()) {
                m_reader.ReadRowBlock(block.get());
                LoadRowBlock(*block, sheet, m_maps, &formulas, &m_progress);
                block->Clear();
                m_progress.RowBlockDone();
            }
        }
        m_progress.SheetDone(index + 1);
        auto views = std::make_unique<XlSheetPresentationTable>();
        m_reader.ReadSheetPresentations(views.get());
        LoadSheetView(*views, sheet);
        if (cells) {
            auto merges = std::make_unique<XlMergeTable>();
            m_reader.ReadMergeTable(merges.get());
            LoadMerges(*merges, sheet);
        }
    }

    XlBinaryReader& m_reader;
    CWorkbook& m_workbook;
    LoadProgress& m_progress;
    LoadMaps m_maps;
};

}  // namespace

const char16_t* TLhFilter::DefaultPassword() { return u"VelvetSweatshop"; }

void TLhFilter::Load(void* file, CWorkbook& workbook, iTLhFilterProgress* progress) {
    InstallLinkServices();
    LoadProgress report([progress](unsigned value) {
        if (progress) progress->SetProgress(value);
    });
    XlBinaryReader reader;
    if (reader.Open(file, m_password) != 0) throw CsException(kCannotOpenWorkbook);
    Loader(reader, workbook, report).Run();
}

int TLhFilter::GetProtectionInfo(void** file, bool& writeReserved, bool& readOnlyRecommended) {
    writeReserved = readOnlyRecommended = false;
    if (!file) throw CsException(CsError::MissingObject);
    auto reader = std::make_unique<XlBinaryReader>();
    int32_t result = reader->Open(*file, m_password);
    if (result == XlBinaryReader::kWrongPassword) return result;
    if (result == XlBinaryReader::kNoPassword) {
        if (!m_password.empty()) return result;
        // Encrypted without a user password: the format's default one opens it.
        reader->Close();
        const lmstring fallback(DefaultPassword());
        result = reader->Open(*file, fallback);
        if (result == XlBinaryReader::kWrongPassword) return XlBinaryReader::kNoPassword;
        if (result != 0) return result;
        SetPassword(fallback);
    }
    XlFileProtection protection;
    reader->GetFileProtection(&protection);
    writeReserved = protection.writeProtected;
    readOnlyRecommended = protection.readOnlyRecommended;
    return 0;
}

bool TLhFilter::CheckWritePassword(void* file, const lmstring& password) {
    XlBinaryReader reader;
    // A file that cannot be read is never taken as free to modify.
    try {
        if (reader.Open(file, m_password) != 0) return false;
    } catch (const CsException&) {
        return false;
    }
    XlFileProtection protection;
    reader.GetFileProtection(&protection);
    if (!protection.writeProtected) return true;
    return (ComputePasswordVerifier(password) & 0xFFFF) == protection.verifier;
}

namespace {

TL_Engine::iTLhFilter* MakeBinaryFilter() { return new TLhFilter(); }

const TL_Engine::WorkbookFilterMakers kMakers = {&MakeBinaryFilter, nullptr, nullptr};

}  // namespace

void InstallWorkbookFilter() {
    SetWorkbookLinkServices(WorkbookLinks());
    SetFormulaLinkServices(FormulaLinks());
    SetWorkbookFilterMakers(&kMakers);
}

}  // namespace VRN::XlsFilter
