// The services the workbook and its formula engine ask of the record model's
// link and name tables: the upkeep of the internal sheet entries when sheets
// are inserted, removed or moved, and the resolution of 3-D references, defined
// names and add-in names in formulas.
#include <algorithm>
#include <memory>
#include <string>

#include "RXF_Excel/src/XlObjectModel/XlLinks.h"
#include "RXF_Excel/src/XlObjectModel/XlNames.h"
#include "base/core/CsException.h"
#include "platform/foundation/Locale.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/FormulaLinks.h"
#include "sheet/xls/TLhFilter.h"
#include "sheet/xls/TLhFilterLoading.h"

namespace VRN::XlsFilter {

using namespace VRN::TL_Engine;

namespace {

constexpr uint16_t kDeletedSheet = 0xFFFF;

bool IsInternal(const XlLinkTable& table, const XlXti& x) {
    return x.supBook < table.LinkCount() && table.GetLink(x.supBook)->type == XlLinkType::Internal;
}

bool IsDeleted(const XlXti& x) { return x.firstSheet == kDeletedSheet && x.lastSheet == kDeletedSheet; }

template <class Rewrite>
void RewriteInternal(XlLinkTable& table, Rewrite rewrite) {
    XlLinkLookupTable& lookup = table.Lookup();
    for (uint32_t i = 0; i < lookup.XtiCount(); ++i) {
        XlXti& x = *lookup.GetXti(i);
        if (!IsInternal(table, x) || IsDeleted(x)) continue;
        int32_t n = x.firstSheet, l = x.lastSheet;
        rewrite(n, l);
        x.firstSheet = uint16_t(n);
        x.lastSheet = uint16_t(l);
    }
}

void AdjustInternalSheetCount(XlLinkTable& table, int32_t delta) {
    for (uint32_t i = 0; i < table.LinkCount(); ++i) {
        XlLink& link = *table.GetLink(i);
        if (link.type == XlLinkType::Internal) link.sheetCount = uint16_t(std::max(0, int32_t(link.sheetCount) + delta));
    }
}

void SheetInserted(XlLinkTable& table, int position) {
    RewriteInternal(table, [position](int32_t& n, int32_t& l) {
        if (n >= position) ++n;
        if (l >= position) ++l;
    });
    AdjustInternalSheetCount(table, 1);
}

void SheetRemoved(XlLinkTable& table, int position) {
    RewriteInternal(table, [position](int32_t& n, int32_t& l) {
        if (n == position && l == position) {
            n = l = kDeletedSheet;
            return;
        }
        if (n > position) --n;
        if (l >= position) --l;
    });
    AdjustInternalSheetCount(table, -1);
}

// An end sheet keeps its identity: a range whose end sheet moves follows it.
void SheetMoved(XlLinkTable& table, int a, int t) {
    RewriteInternal(table, [a, t](int32_t& n, int32_t& l) {
        const int32_t n0 = n, l0 = l;
        if (n0 > a) {
            if (n0 <= t) {
                n = n0 - 1;
                l = l0 <= t ? l0 - 1 : l0;
            }
        } else if (n0 == a && l0 == a) {
            n = l = t;
        } else if (n0 == a) {
            if (l0 > t)
                n = t;
            else
                l = l0 - 1;
        } else if (l0 > a) {
            if (n0 < t)
                l = l0 <= t ? l0 - 1 : l0;
            else
                n = n0 + 1;
        } else if (l0 == a) {
            if (n0 < t)
                l = t;
            else
                n = n0 + 1;
        } else if (l0 >= t) {
            if (n0 >= t) n = n0 + 1;
            l = l0 + 1;
        }
    });
}

// The internal entry naming first..last, added (with the internal book when
// missing) when there is none.
int32_t EntryForSheets(XlLinkTable& table, int32_t first, int32_t last, int32_t sheetCount) {
    const int32_t low = std::min(first, last), high = std::max(first, last);
    if (low < 0 || high >= kDeletedSheet) throw CsException(kXlLinkBadSheet);
    XlLinkLookupTable& lookup = table.Lookup();
    for (uint32_t i = 0; i < lookup.XtiCount(); ++i) {
        const XlXti& x = *lookup.GetXti(i);
        if (IsInternal(table, x) && x.firstSheet == low && x.lastSheet == high) return int32_t(i);
    }
    uint32_t internal = 0;
    while (internal < table.LinkCount() && table.GetLink(internal)->type != XlLinkType::Internal) ++internal;
    if (internal == table.LinkCount()) {
        auto link = std::make_unique<XlLink>();
        link->type = XlLinkType::Internal;
        table.AddLink(link.get());
        link.release();
    }
    XlLink& book = *table.GetLink(internal);
    book.sheetCount = uint16_t(std::max<int32_t>({book.sheetCount, sheetCount, high + 1}));
    auto entry = std::make_unique<XlXti>(uint16_t(internal), uint16_t(low), uint16_t(high));
    lookup.AddXti(entry.get());
    entry.release();
    return int32_t(lookup.XtiCount() - 1);
}

XlLinkTable* CreateLinkTable() { return new XlLinkTable(); }
void DeleteLinkTable(XlLinkTable* table) { delete table; }
void DeleteNameTable(XlNameTable* table) { delete table; }
int EntryForSheetsOfTable(XlLinkTable& table, int first, int last) { return EntryForSheets(table, first, last, 0); }

const WorkbookLinkServices kWorkbookLinks = {
    &CreateLinkTable, &DeleteLinkTable, &DeleteNameTable, &SheetInserted, &SheetRemoved, &SheetMoved,
    &EntryForSheetsOfTable,
};

// --- formulas ----------------------------------------------------------------------

void SheetRangeOfXti(const CWorkbook& workbook, int32_t xti, int32_t& first, int32_t& last) {
    first = last = -1;
    const XlLinkTable* table = workbook.GetLinkTableHolder();
    if (!table || xti < 0 || uint32_t(xti) >= table->Lookup().XtiCount()) throw CsException(kXlLinkBadSheet);
    const XlXti& x = *table->Lookup().GetXti(uint32_t(xti));
    if (!IsInternal(*table, x)) throw CsException(kXlLinkBadSheet);
    const int32_t low = std::min(x.firstSheet, x.lastSheet), high = std::max(x.firstSheet, x.lastSheet);
    if (high >= workbook.GetSheetCount()) return;
    first = low;
    last = high;
}

int32_t XtiForSheets(CWorkbook& workbook, int32_t first, int32_t last) {
    const int32_t count = workbook.GetSheetCount();
    if (first < 0 || last < 0 || first >= count || last >= count) throw CsException(kXlLinkBadSheet);
    XlLinkTable*& table = workbook.GetLinkTableHolder();
    if (!table) table = new XlLinkTable();
    return EntryForSheets(*table, first, last, count);
}

XlNameTable& Names(const CWorkbook& workbook) {
    XlNameTable* names = workbook.GetNameTableHolder();
    if (!names) throw CsException(CsError::IndexOutOfRange);
    return *names;
}

void NameFormula(const CWorkbook& workbook, int32_t nameIndex, FormulaEvaluation::ByteVector& tokens,
                 FormulaEvaluation::ByteVector& extra) {
    tokens.clear();
    extra.clear();
    if (nameIndex <= 0) throw CsException(CsError::IndexOutOfRange);
    const XlNameTable& names = Names(workbook);
    const uint8_t* bytes = names.GetFormula(uint32_t(nameIndex));
    const int16_t cce = names.GetFormulaLength(uint32_t(nameIndex));
    if (!bytes || cce <= 0) return;
    const uint8_t* extraBytes = names.GetFormulaExtra(uint32_t(nameIndex));
    const int16_t extraLength = names.GetFormulaExtraLength(uint32_t(nameIndex));
    // The extra block starts where the tokens end; a stored length shorter than
    // cce ends the tokens with the bytes.
    tokens.assign(bytes, extraBytes ? extraBytes : bytes);
    if (extraBytes && extraLength > 0) extra.assign(extraBytes, extraBytes + extraLength);
}

void NameText(const CWorkbook& workbook, int32_t nameIndex, CsString& text) {
    if (nameIndex <= 0) throw CsException(CsError::IndexOutOfRange);
    text = TextToString(Names(workbook).GetName(uint32_t(nameIndex)));
}

std::u16string Units(const CsString& s) {
    return std::u16string(s.GetBuffer() ? s.GetBuffer() : u"", s.GetLength());
}

int32_t FindName(const CWorkbook& workbook, const CsString& text) {
    XlNameTable* names = workbook.GetNameTableHolder();
    if (!names) return 0;
    const std::u16string wanted = Units(text);
    int32_t sheetScoped = 0;
    for (uint32_t n = 1; n <= names->Count(); ++n) {
        const auto* name = dynamic_cast<const XlName*>(names->Record(n - 1));
        if (!name || (!name->builtIn && !name->Name())) continue;
        if (name->builtIn && (name->builtInCode < 0 || uint32_t(name->builtInCode) >= XlNameTable::kBuiltinCount))
            continue;
        if (platform::foundation::Locale::compareIgnoringCase(Units(TextToString(names->GetName(n))), wanted) != 0)
            continue;
        if (name->sheetIndex == 0) return int32_t(n);
        if (!sheetScoped) sheetScoped = int32_t(n);
    }
    return sheetScoped;
}

bool ExternalNameText(const CWorkbook& workbook, int32_t xti, int32_t nameIndex, CsString& text) {
    const XlLinkTable* table = workbook.GetLinkTableHolder();
    if (!table || xti < 0 || uint32_t(xti) >= table->Lookup().XtiCount() || nameIndex <= 0) return false;
    const XlXti& x = *table->Lookup().GetXti(uint32_t(xti));
    if (x.supBook >= table->LinkCount()) return false;
    const XlLink& link = *table->GetLink(x.supBook);
    if (uint32_t(nameIndex) > link.ExternNameCount()) return false;
    const XlExternName* name = link.GetExternName(uint32_t(nameIndex - 1));
    if (!name || !name->Name()) return false;
    text = TextToString(name->Name()->Text());
    return true;
}

// An add-in name the file already holds; new ones are not added here.
bool ExternalNameFor(CWorkbook& workbook, const CsString& text, int32_t& xti, int32_t& nameIndex) {
    const XlLinkTable* table = workbook.GetLinkTableHolder();
    if (!table) return false;
    const std::u16string wanted = Units(text);
    const XlLinkLookupTable& lookup = table->Lookup();
    for (uint32_t i = 0; i < lookup.XtiCount(); ++i) {
        const XlXti& x = *lookup.GetXti(i);
        if (x.supBook >= table->LinkCount()) continue;
        const XlLink& link = *table->GetLink(x.supBook);
        if (link.type != XlLinkType::AddIn) continue;
        for (uint32_t k = 0; k < link.ExternNameCount(); ++k) {
            const XlExternName* name = link.GetExternName(k);
            if (!name || !name->Name()) continue;
            if (platform::foundation::Locale::compareIgnoringCase(Units(TextToString(name->Name()->Text())), wanted) ==
                0) {
                xti = int32_t(i);
                nameIndex = int32_t(k + 1);
                return true;
            }
        }
    }
    return false;
}

const FormulaLinkServices kFormulaLinks = {
    &SheetRangeOfXti, &XtiForSheets, &NameFormula, &NameText, &FindName, &ExternalNameFor, &ExternalNameText,
};

}  // namespace

void InstallLinkServices() {
    if (!GetWorkbookLinkServices()) SetWorkbookLinkServices(&kWorkbookLinks);
    if (!GetFormulaLinkServices()) SetFormulaLinkServices(&kFormulaLinks);
}

const WorkbookLinkServices* WorkbookLinks() { return &kWorkbookLinks; }
const FormulaLinkServices* FormulaLinks() { return &kFormulaLinks; }

}  // namespace VRN::XlsFilter
