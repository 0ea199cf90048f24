// The in-memory workbook: worksheets in tab order, the shared pools cells draw
// their formats, fonts, colours, number formats, strings and formulas from, the
// workbook views, the date system and the services it was given.
#pragma once

#include <cstdint>
#include <vector>

#include "base/core/CsString.h"
#include "sheet/engine/CellFormat.h"
#include "sheet/engine/CellFormula.h"
#include "sheet/engine/ISpreadSheet.h"
#include "sheet/engine/Pools.h"
#include "sheet/functions/TL_Color.h"
#include "sheet/numberformat/ExcelContentFormat.h"

class XlLinkTable;
class XlNameTable;

namespace VRN::TL_Engine {

class IWorkbookStrings;
class BuiltInFunctionRegistry;

// What the workbook asks of the binary record model's link and name tables. The
// record model installs these once; until it does, the workbook keeps no link
// table and the upkeep below does nothing.
struct WorkbookLinkServices {
    XlLinkTable* (*createLinkTable)();
    void (*deleteLinkTable)(XlLinkTable*);
    void (*deleteNameTable)(XlNameTable*);
    void (*sheetInserted)(XlLinkTable&, int position);
    void (*sheetRemoved)(XlLinkTable&, int position);
    void (*sheetMoved)(XlLinkTable&, int from, int to);
    // Index of the internal entry naming sheets first..last, added when missing.
    int (*entryForSheets)(XlLinkTable&, int first, int last);
};
void SetWorkbookLinkServices(const WorkbookLinkServices* services);
const WorkbookLinkServices* GetWorkbookLinkServices();

// One workbook view: 13 optional attributes of the workbook view element.
struct TBookView {
    enum Attribute {
        kVisibility, kMinimized, kShowHorizontalScroll, kShowVerticalScroll, kShowSheetTabs, kXWindow, kYWindow,
        kWindowWidth, kWindowHeight, kTabRatio, kFirstSheet, kActiveTab, kAutoFilterDateGrouping, kAttributeCount,
    };
    struct Value {
        uint32_t m_value = 0;
        bool m_bPresent = false;
        bool operator==(const Value& o) const { return m_value == o.m_value && m_bPresent == o.m_bPresent; }
    };
    Value m_attrs[kAttributeCount];

    void Set(Attribute a, uint32_t v) { m_attrs[a] = Value{v, true}; }
    bool Has(Attribute a) const { return m_attrs[a].m_bPresent; }
    uint32_t Get(Attribute a) const { return m_attrs[a].m_value; }
};

class CWorkbook {
public:
    using ContentFormatPool = TL_Pool<ExcelContentFormat>;
    using FormulaPool = TL_Pool<TCellFormula>;
    using NamePool = TL_Pool<CsString>;
    using ColourPool = TL_RefCountPool<uint32_t>;
    using StylePool = TL_RefCountPool<TCellStyle>;

    // The empty workbook with its clipboard sheet; the default contents of a new
    // workbook are added by CreateWorkbook.
    CWorkbook(IWorkbookStrings* strings, BuiltInFunctionRegistry* registry);
    static CWorkbook* Create(IWorkbookStrings* strings, BuiltInFunctionRegistry* registry);
    virtual ~CWorkbook();
    CWorkbook(const CWorkbook&) = delete;
    CWorkbook& operator=(const CWorkbook&) = delete;

    virtual const ColourPool& GetPalette() const { return m_palette; }
    virtual ColourPool& GetPalette() { return m_palette; }
    virtual const NamePool& GetFontNames() const { return m_fontNames; }
    virtual NamePool& GetFontNames() { return m_fontNames; }
    virtual const TCellFontList& GetFonts() const { return m_fonts; }
    virtual TCellFontList& GetFonts() { return m_fonts; }
    virtual const ContentFormatPool& GetContentFormats() const { return m_contentFormats; }
    virtual ContentFormatPool& GetContentFormats() { return m_contentFormats; }
    virtual const TCellFormatList& GetCellFormats() const { return m_cellFormats; }
    virtual TCellFormatList& GetCellFormats() { return m_cellFormats; }
    virtual const NamePool& GetStyleNames() const { return m_styleNames; }
    virtual NamePool& GetStyleNames() { return m_styleNames; }
    virtual const StylePool& GetStyles() const { return m_styles; }
    virtual StylePool& GetStyles() { return m_styles; }
    virtual const TL_StringTable& GetStringTable() const { return m_strings; }
    virtual TL_StringTable& GetStringTable() { return m_strings; }
    virtual const FormulaPool& GetFormulas() const { return m_formulas; }
    virtual FormulaPool& GetFormulas() { return m_formulas; }
    virtual XlLinkTable* const& GetLinkTableHolder() const { return m_pLinkTable; }
    virtual XlLinkTable*& GetLinkTableHolder() { return m_pLinkTable; }
    virtual XlNameTable* const& GetNameTableHolder() const { return m_pNameTable; }
    virtual XlNameTable*& GetNameTableHolder() { return m_pNameTable; }
    virtual BuiltInFunctionRegistry* const& GetFunctionRegistry() const { return m_pRegistry; }
    virtual BuiltInFunctionRegistry*& GetFunctionRegistry() { return m_pRegistry; }
    virtual const ColourPool& GetThemeColours() const { return m_themeColours; }
    virtual ColourPool& GetThemeColours() { return m_themeColours; }
    virtual const std::vector<TBookView>& GetBookViews() const { return m_bookViews; }
    virtual void SetBookViews(const std::vector<TBookView>& views);

    // Empties sheets, strings, styles, formats, fonts, font names and palette.
    void Clear();

    // Sheets in tab order.
    int GetSheetCount() const { return static_cast<int>(m_sheets.size()); }
    ISpreadSheet* GetSheet(int position) const;
    int GetSheetIndex(const ISpreadSheet* sheet) const;
    ISpreadSheet* GetClipboardSheet() const { return m_pClipboard; }
    // Length 1 to 31, no leading apostrophe, none of tab * / : ? [ \ ], and no
    // other sheet (but the one at ignoreIndex) with the same name in any letter case.
    bool IsValidSheetName(const CsString& name, int ignoreIndex) const;
    // Appends a made sheet (takes ownership; no name check).
    void AppendSheet(ISpreadSheet* sheet);
    // A new worksheet at the clamped position; 22544 for a rejected name.
    ISpreadSheet* InsertSheet(const CsString& name, int position);
    // 22544 for a rejected name, 22541 for a position outside the list.
    void RenameSheet(int position, const CsString& name);
    // 22541 when from is outside the list; to is clamped.
    void MoveSheet(int from, int to);
    // 22541 for a position outside the list.
    void DeleteSheet(int position);
    void SnapshotFileOrder() { m_fileOrder = m_sheets; }
    int GetFileOrderIndex(const ISpreadSheet* sheet) const;

    void ResetBookViews();
    int GetActiveSheet() const;
    void SetActiveSheet(int position);
    void SetActiveSheetAttribute(int position, bool markChanged);
    bool AreBookViewsChanged() const { return m_bBookViewsChanged; }

    int32_t GetDateSystem() const { return m_nDateSystem; }
    void SetDateSystem(int32_t year);
    IWorkbookStrings* GetWorkbookStrings() const { return m_pStrings; }
    bool IsAutoRecalc() const { return m_bAutoRecalc; }
    void SetAutoRecalc(bool on) { m_bAutoRecalc = on; }
    OpaqueFilterData* GetOpaqueFilterData(int filterId) const;
    void SetOpaqueFilterData(OpaqueFilterData* data);

    // Equal name (exact units): the passed string is deleted and the index returned.
    int32_t AddFontName(CsString* name);

private:
    void LinkSheetInserted(int position);
    void LinkSheetRemoved(int position);
    void LinkSheetMoved(int from, int to);
    void LinkEnsureSheetEntry(int position);

    ColourPool m_palette;
    NamePool m_fontNames;
    TCellFontList m_fonts;
    ContentFormatPool m_contentFormats;
    TCellFormatList m_cellFormats;
    NamePool m_styleNames;
    StylePool m_styles;
    TL_StringTable m_strings;
    FormulaPool m_formulas;
    XlLinkTable* m_pLinkTable = nullptr;
    XlNameTable* m_pNameTable = nullptr;
    ColourPool m_themeColours;
    bool m_bBookViewsChanged = false;
    std::vector<ISpreadSheet*> m_sheets;
    std::vector<ISpreadSheet*> m_fileOrder;
    std::vector<TBookView> m_bookViews;
    ISpreadSheet* m_pClipboard = nullptr;
    bool m_bAutoRecalc = true;
    int32_t m_nReserved = 2;
    IWorkbookStrings* m_pStrings;
    BuiltInFunctionRegistry* m_pRegistry;
    OpaqueFilterData* m_pOpaque = nullptr;
    CsString m_reservedText;
    int32_t m_nReservedIndex = -1;
    bool m_bReservedFlag = false;
    int32_t m_nDateSystem = 1900;
};

// The cell has a record whose formula index names an entry of its workbook's
// formula pool.
bool CellHoldsFormula(const TCellRefEx& cell);

// Compares two UTF-16 texts unit by unit over the shorter length; when they
// agree there, the shorter orders first.
int CompareTextUnits(const char16_t* a, uint32_t countA, const char16_t* b, uint32_t countB);

// Colour resolution against a workbook's palette and theme.
uint32_t resolve(const TL_Color& colour, const CWorkbook& workbook, uint32_t defaultRgb);
bool isDefault(const TL_Color& colour, const CWorkbook& workbook);
int32_t getIndex(const TL_Color& colour, const CWorkbook& workbook, int32_t defaultIndex);
// A theme RGB word with a tint from -1 to 1 applied to its lightness.
uint32_t ApplyTint(uint32_t rgb, double tint);

}  // namespace VRN::TL_Engine
