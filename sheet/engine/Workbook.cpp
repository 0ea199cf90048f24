// Sheets, views and pools of the workbook, the upkeep of the link table as sheets
// come and go, and the resolution of colours against palette and theme.
#include "sheet/engine/Workbook.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/foundation/Locale.h"
#include "sheet/engine/EngineLimits.h"
#include "sheet/engine/IWorkbookStrings.h"

namespace VRN::TL_Engine {
namespace {

const WorkbookLinkServices* g_linkServices = nullptr;

std::u16string Units(const CsString& s) {
    return s.GetLength() ? std::u16string(s.GetBuffer(), s.GetLength()) : std::u16string();
}

}  // namespace

void SetWorkbookLinkServices(const WorkbookLinkServices* services) { g_linkServices = services; }
const WorkbookLinkServices* GetWorkbookLinkServices() { return g_linkServices; }

CWorkbook::CWorkbook(IWorkbookStrings* strings, BuiltInFunctionRegistry* registry)
    : m_pStrings(strings), m_pRegistry(registry) {
    CsString name;
    if (m_pStrings) {
        std::unique_ptr<CsString> text(m_pStrings->GetLiteral(kLiteralClipboard));
        if (text) name = *text;
    }
    m_pClipboard = CreateSheet(this, name, 0, kSheetRows, kSheetColumns);
}

CWorkbook* CWorkbook::Create(IWorkbookStrings* strings, BuiltInFunctionRegistry* registry) {
    return new CWorkbook(strings, registry);
}

CWorkbook::~CWorkbook() {
    Clear();
    delete m_pClipboard;
    delete m_pOpaque;
    if (g_linkServices) {
        if (m_pLinkTable && g_linkServices->deleteLinkTable) g_linkServices->deleteLinkTable(m_pLinkTable);
        if (m_pNameTable && g_linkServices->deleteNameTable) g_linkServices->deleteNameTable(m_pNameTable);
    }
}

void CWorkbook::Clear() {
    for (ISpreadSheet* s : m_sheets) {
        s->Reset(0, 0);
        delete s;
    }
    m_sheets.clear();
    m_fileOrder.clear();
    m_strings.Clear();
    m_styles.Clear();
    m_cellFormats.Clear();
    m_contentFormats.Clear();
    m_fonts.Clear();
    m_fontNames.Clear();
    m_palette.Clear();
}

ISpreadSheet* CWorkbook::GetSheet(int position) const {
    if (position < 0 || position >= GetSheetCount()) throw CsException(SheetError::BadIndex);
    return m_sheets[static_cast<size_t>(position)];
}

int CWorkbook::GetSheetIndex(const ISpreadSheet* sheet) const {
    for (size_t i = 0; i < m_sheets.size(); ++i)
        if (m_sheets[i] == sheet) return static_cast<int>(i);
    return -1;
}

int CWorkbook::GetFileOrderIndex(const ISpreadSheet* sheet) const {
    if (!sheet) return -1;
    for (size_t i = 0; i < m_fileOrder.size(); ++i)
        if (m_fileOrder[i] == sheet) return static_cast<int>(i);
    return -1;
}

bool CWorkbook::IsValidSheetName(const CsString& name, int ignoreIndex) const {
    const uint32_t n = name.GetLength();
    if (n < 1 || n > kMaxSheetNameLength) return false;
    const char16_t* u = name.GetBuffer();
    if (u[0] == u'\'') return false;
    for (uint32_t i = 0; i < n; ++i) {
        switch (u[i]) {
            case u'\t': case u'*': case u'/': case u':': case u'?': case u'[': case u'\\': case u']': return false;
            default: break;
        }
    }
    // Formula text finds sheets by name in any letter case, so names must differ
    // in more than case.
    const std::u16string wanted = Units(name);
    for (size_t i = 0; i < m_sheets.size(); ++i) {
        if (static_cast<int>(i) == ignoreIndex) continue;
        if (platform::foundation::Locale::compareIgnoringCase(Units(m_sheets[i]->GetName()), wanted) == 0)
            return false;
    }
    return true;
}

void CWorkbook::AppendSheet(ISpreadSheet* sheet) {
    if (!sheet) throw CsException(SheetError::BadIndex);
    m_sheets.push_back(sheet);
    LinkEnsureSheetEntry(GetSheetCount() - 1);
}

ISpreadSheet* CWorkbook::InsertSheet(const CsString& name, int position) {
    if (!IsValidSheetName(name, -1)) throw CsException(SheetError::BadSheetName);
    std::unique_ptr<ISpreadSheet> sheet(CreateSheet(this, name, 0, kSheetRows, kSheetColumns));
    position = std::clamp(position, 0, GetSheetCount());
    m_sheets.insert(m_sheets.begin() + position, sheet.get());
    ISpreadSheet* made = sheet.release();
    LinkSheetInserted(position);
    LinkEnsureSheetEntry(position);
    return made;
}

void CWorkbook::RenameSheet(int position, const CsString& name) {
    ISpreadSheet* sheet = GetSheet(position);
    if (!IsValidSheetName(name, position)) throw CsException(SheetError::BadSheetName);
    sheet->SetName(name);
}

void CWorkbook::MoveSheet(int from, int to) {
    ISpreadSheet* sheet = GetSheet(from);
    m_sheets.erase(m_sheets.begin() + from);
    to = std::clamp(to, 0, GetSheetCount());
    m_sheets.insert(m_sheets.begin() + to, sheet);
    LinkSheetMoved(from, to);
    LinkEnsureSheetEntry(to);
}

void CWorkbook::DeleteSheet(int position) {
    ISpreadSheet* sheet = GetSheet(position);
    m_sheets.erase(m_sheets.begin() + position);
    // The file positions of the other sheets stay; the deleted one's slot names nothing.
    std::replace(m_fileOrder.begin(), m_fileOrder.end(), sheet, static_cast<ISpreadSheet*>(nullptr));
    delete sheet;
    LinkSheetRemoved(position);
}

void CWorkbook::LinkSheetInserted(int position) {
    if (g_linkServices && m_pLinkTable && g_linkServices->sheetInserted) g_linkServices->sheetInserted(*m_pLinkTable, position);
}

void CWorkbook::LinkSheetRemoved(int position) {
    if (g_linkServices && m_pLinkTable && g_linkServices->sheetRemoved) g_linkServices->sheetRemoved(*m_pLinkTable, position);
}

void CWorkbook::LinkSheetMoved(int from, int to) {
    if (g_linkServices && m_pLinkTable && g_linkServices->sheetMoved) g_linkServices->sheetMoved(*m_pLinkTable, from, to);
}

void CWorkbook::LinkEnsureSheetEntry(int position) {
    if (!g_linkServices || !g_linkServices->entryForSheets) return;
    if (!m_pLinkTable && g_linkServices->createLinkTable) m_pLinkTable = g_linkServices->createLinkTable();
    if (m_pLinkTable) g_linkServices->entryForSheets(*m_pLinkTable, position, position);
}

void CWorkbook::ResetBookViews() {
    TBookView v;
    v.Set(TBookView::kXWindow, 0);
    v.Set(TBookView::kYWindow, 75);
    v.Set(TBookView::kWindowWidth, 7500);
    v.Set(TBookView::kWindowHeight, 5010);
    m_bookViews.assign(1, v);
}

void CWorkbook::SetBookViews(const std::vector<TBookView>& views) {
    int before = GetActiveSheet();
    if (views.empty())
        ResetBookViews();
    else
        m_bookViews = views;
    if (GetActiveSheet() != before) m_bBookViewsChanged = true;
}

int CWorkbook::GetActiveSheet() const {
    if (m_bookViews.empty() || !m_bookViews[0].Has(TBookView::kActiveTab)) return 0;
    return static_cast<uint16_t>(m_bookViews[0].Get(TBookView::kActiveTab));
}

void CWorkbook::SetActiveSheet(int position) {
    if (position >= 0 && position < GetSheetCount()) SetActiveSheetAttribute(position, true);
}

void CWorkbook::SetActiveSheetAttribute(int position, bool markChanged) {
    if (m_bookViews.empty()) return;
    TBookView& v = m_bookViews[0];
    if (v.Has(TBookView::kActiveTab) && v.Get(TBookView::kActiveTab) == static_cast<uint32_t>(position)) return;
    v.Set(TBookView::kActiveTab, static_cast<uint32_t>(position));
    if (markChanged) m_bBookViewsChanged = true;
}

void CWorkbook::SetDateSystem(int32_t year) {
    if (year == 1900 || year == 1904) m_nDateSystem = year;
}

OpaqueFilterData* CWorkbook::GetOpaqueFilterData(int filterId) const {
    return m_pOpaque && m_pOpaque->GetFilterId() == filterId ? m_pOpaque : nullptr;
}

void CWorkbook::SetOpaqueFilterData(OpaqueFilterData* data) {
    if (data != m_pOpaque) delete m_pOpaque;
    m_pOpaque = data;
}

int32_t CWorkbook::AddFontName(CsString* name) {
    if (!name) throw CsException(SheetError::BadIndex);
    for (int32_t i = 0; i < m_fontNames.GetCount(); ++i) {
        if (*m_fontNames.At(i) == *name) {
            delete name;
            return i;
        }
    }
    return m_fontNames.Add(name);
}

bool CellHoldsFormula(const TCellRefEx& cell) {
    if (!cell.m_pWorksheet) return false;
    TCellData d(cell.m_nRow, cell.m_nCol);
    if (!cell.m_pWorksheet->GetCell(d) || d.m_nFormula < 0) return false;
    CWorkbook* wb = cell.m_pWorksheet->GetWorkbook();
    return wb && d.m_nFormula < wb->GetFormulas().GetCount() && wb->GetFormulas().At(d.m_nFormula) != nullptr;
}

int CompareTextUnits(const char16_t* a, uint32_t countA, const char16_t* b, uint32_t countB) {
    const uint32_t n = std::min(countA, countB);
    for (uint32_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return countA < countB ? -1 : (countA > countB ? 1 : 0);
}

// Colours.

uint32_t ApplyTint(uint32_t rgb, double tint) {
    double r = (rgb & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0, b = ((rgb >> 16) & 0xFF) / 255.0;
    double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    double l = (mx + mn) / 2.0, h = 0.0, s = 0.0;
    if (mx != mn) {
        double d = mx - mn;
        s = l <= 0.5 ? d / (mx + mn) : d / (2.0 - mx - mn);
        if (r == mx)
            h = (g - b) / d * 60.0 + (g < b ? 360.0 : 0.0);
        else if (g == mx)
            h = (b - r) / d * 60.0 + 120.0;
        else
            h = (r - g) / d * 60.0 + 240.0;
    }
    if (tint < 0)
        l = l * (1.0 + tint);
    else
        l = l * (1.0 - tint) + tint;
    double q = l < 0.5 ? l * (1.0 + s) : l + s - l * s;
    double p = 2.0 * l - q;
    double hh = h / 360.0;
    auto channel = [p, q](double x) {
        if (x < 0) x += 1.0;
        if (x > 1) x -= 1.0;
        double v;
        if (x < 1.0 / 6.0)
            v = p + (q - p) * 6.0 * x;
        else if (x < 0.5)
            v = q;
        else if (x < 2.0 / 3.0)
            v = p + (q - p) * (2.0 / 3.0 - x) * 6.0;
        else
            v = p;
        double byte = v * 255.0;
        if (byte < 0) byte = 0;
        if (byte > 255) byte = 255;
        return static_cast<uint32_t>(byte);
    };
    return channel(hh + 1.0 / 3.0) | (channel(hh) << 8) | (channel(hh - 1.0 / 3.0) << 16);
}

namespace {

uint32_t Distance(uint32_t a, uint32_t b) {
    auto d = [](uint32_t x, uint32_t y) { return static_cast<uint32_t>(std::abs(static_cast<int>(x) - static_cast<int>(y))); };
    return d(a & 0xFF, b & 0xFF) + d((a >> 8) & 0xFF, (b >> 8) & 0xFF) + d((a >> 16) & 0xFF, (b >> 16) & 0xFF);
}

int32_t Nearest(uint32_t rgb, const CWorkbook& wb) {
    const auto& pal = wb.GetPalette();
    int32_t best = 0;
    uint32_t bestDist = Distance(rgb, pal.At(0));
    for (int32_t i = 1; i < pal.GetCount(); ++i) {
        uint32_t d = Distance(rgb, pal.At(i));
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return best;
}

class ResolveVisitor : public TL_Color::Visitor {
public:
    ResolveVisitor(const CWorkbook& wb, uint32_t def) : m_wb(wb), m_result(def) {}
    void VisitIndexed(int32_t index) override {
        if (index >= 0 && index < m_wb.GetPalette().GetCount()) m_result = m_wb.GetPalette().At(index);
    }
    void VisitRGB(uint32_t rgb) override { m_result = rgb; }
    void VisitTheme(int32_t index, double tint) override { m_result = ApplyTint(m_wb.GetThemeColours().At(index), tint); }
    uint32_t Result() const { return m_result; }

private:
    const CWorkbook& m_wb;
    uint32_t m_result;
};

class IndexVisitor : public TL_Color::Visitor {
public:
    IndexVisitor(const CWorkbook& wb, int32_t def) : m_wb(wb), m_result(def) {}
    void VisitIndexed(int32_t index) override {
        if (index >= 0 && index < m_wb.GetPalette().GetCount()) m_result = index;
    }
    void VisitRGB(uint32_t rgb) override { m_result = Nearest(rgb, m_wb); }
    void VisitTheme(int32_t index, double tint) override {
        m_result = Nearest(ApplyTint(m_wb.GetThemeColours().At(index), tint), m_wb);
    }
    int32_t Result() const { return m_result; }

private:
    const CWorkbook& m_wb;
    int32_t m_result;
};

}  // namespace

uint32_t resolve(const TL_Color& colour, const CWorkbook& workbook, uint32_t defaultRgb) {
    ResolveVisitor v(workbook, defaultRgb);
    colour.Accept(v);
    return v.Result();
}

bool isDefault(const TL_Color& colour, const CWorkbook& workbook) {
    if (colour.GetKind() != TL_Color::kIndexed) return false;
    return colour.GetIndex() < 0 || colour.GetIndex() >= workbook.GetPalette().GetCount();
}

int32_t getIndex(const TL_Color& colour, const CWorkbook& workbook, int32_t defaultIndex) {
    IndexVisitor v(workbook, defaultIndex);
    colour.Accept(v);
    return v.Result();
}

}  // namespace VRN::TL_Engine
