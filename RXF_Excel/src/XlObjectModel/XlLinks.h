// External references: SUPBOOK, EXTERNSHEET, EXTERNNAME and the value cache (XCT
// is generated, CRN here), and the link model built from them: a link per
// supporting workbook, the XTI list that formulas index, and the operations that
// keep a workbook's link table in step with its sheets.
#pragma once

#include <cstdint>

#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlRecord.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "base/core/ChAutoPtr.h"

// Link types of SUPBOOK.
namespace XlLinkType {
constexpr int32_t Unknown = 0;
constexpr int32_t External = 1;
constexpr int32_t Internal = 2;
constexpr int32_t DdeOle = 3;
constexpr int32_t AddIn = 4;
}  // namespace XlLinkType

// Error of a sheet that a link operation cannot find.
constexpr int32_t kXlLinkBadSheet = 22541;

class XlSupBook : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x01AE;
    XlSupBook() : XlRecord(kRecordNumber, 2, 9) {}
    explicit XlSupBook(const XlHeader& header) : XlRecord(header) {}
    ~XlSupBook() override;
    void Accept(XlDataModelVisitor& visitor) override;

    int32_t type = XlLinkType::Unknown;
    uint16_t sheetCount = 0;
    bool ownsSheetNames = true;
    bool ownsFileName = true;

    void SetFileName(XlString* name);
    XlString* FileName() const { return m_fileName; }
    XlString* GetSheetName(uint32_t i) const { return m_sheetNames.At(i); }
    uint32_t SheetNameCount() const { return m_sheetNames.GetCount(); }
    // Null throws CsException 1003.
    void AddSheetName(XlString* name);
    void ClearSheetNames();
    int32_t ComputeLength() const;
    // The type from a payload of that length: 4 bytes with the internal marker or
    // not, or a path that fills the rest of the record with no sheets.
    void DeriveType(int32_t payloadLength, uint16_t marker, uint32_t pathSize);

private:
    XlString* m_fileName = nullptr;
    ChVector<XlString*> m_sheetNames{10};
};

class XlXti : public ChAutoPointable {
public:
    XlXti() = default;
    XlXti(uint16_t supBook, uint16_t first, uint16_t last) : supBook(supBook), firstSheet(first), lastSheet(last) {}
    uint16_t supBook = 0;
    uint16_t firstSheet = 0;
    uint16_t lastSheet = 0;
};

// An ordered XTI list that owns its entries while its flag is set.
class XlXtiList {
public:
    XlXtiList() = default;
    XlXtiList(const XlXtiList&) = delete;
    XlXtiList& operator=(const XlXtiList&) = delete;
    ~XlXtiList() { ClearXtis(); }

    bool ownsXtis = true;
    XlXti* GetXti(uint32_t i) const { return m_xtis.At(i); }
    uint32_t XtiCount() const { return m_xtis.GetCount(); }
    // Null throws CsException 1003.
    void AddXti(XlXti* xti);
    void ClearXtis();

private:
    ChVector<XlXti*> m_xtis{10};
};

class XlExternSheet : public XlRecord, public XlXtiList {
public:
    static constexpr uint16_t kRecordNumber = 0x0017;
    XlExternSheet() : XlRecord(kRecordNumber, 2, 9) {}
    explicit XlExternSheet(const XlHeader& header) : XlRecord(header) {}
    void Accept(XlDataModelVisitor& visitor) override;
    int32_t ComputeLength() const { return int32_t(2 + 6 * XtiCount()); }
};

// A cached value of an external name or a CRN record.
class XlOper : public ChAutoPointable {
public:
    XlOper() = default;
    XlOper(const XlOper& other);
    XlOper& operator=(const XlOper&) = delete;
    ~XlOper() override { delete m_string; }

    int32_t type = 0;  // 1 number, 2 string, 4 boolean, 16 error, 8 not kept
    double number = 0.0;
    bool boolean = false;
    int32_t error = 0;

    void SetString(XlString* s) {
        if (s != m_string) delete m_string;
        m_string = s;
    }
    XlString* String() const { return m_string; }
    int32_t ComputeLength() const;

private:
    XlString* m_string = nullptr;
};

// An owned, ordered list of cached values.
class XlOperList {
public:
    XlOperList() = default;
    XlOperList(const XlOperList&) = delete;
    XlOperList& operator=(const XlOperList&) = delete;
    ~XlOperList() { ClearValues(); }
    XlOper* GetValue(uint32_t i) const { return m_values.At(i); }
    uint32_t ValueCount() const { return m_values.GetCount(); }
    // Null throws CsException 1003.
    void AddValue(XlOper* v);
    void ClearValues();

private:
    ChVector<XlOper*> m_values{10};
};

class XlExternName : public XlRecord, public XlOperList {
public:
    static constexpr uint16_t kRecordNumber = 0x0023;
    explicit XlExternName(const XlHeader& header) : XlRecord(header) {}
    ~XlExternName() override;
    void Accept(XlDataModelVisitor& visitor) override;

    bool builtIn = false;
    bool wantAdvise = false;
    bool wantPicture = false;
    bool ole = false;
    bool oleLink = false;
    uint16_t clipboardFormat = 0;  // ten bits
    uint32_t body = 0;
    int32_t nameLength = 0;
    uint16_t columns = 0;
    uint16_t rows = 0;

    void SetName(XlString* s) {
        if (s != m_name) delete m_name;
        m_name = s;
    }
    XlString* Name() const { return m_name; }
    void SetFormula(uint8_t* bytes, uint16_t length);
    const uint8_t* Formula() const { return m_formula; }
    uint16_t FormulaLength() const { return m_formulaLength; }
    // 0 defined name or add-in function, 1 DDE link, 2 OLE link, 3 other.
    int32_t GetKind() const;
    void SetKind(int32_t kind);
    int32_t ComputeLength() const;

private:
    XlString* m_name = nullptr;
    uint8_t* m_formula = nullptr;
    uint16_t m_formulaLength = 0;
};

class XlCrn : public XlRecord, public XlOperList {
public:
    static constexpr uint16_t kRecordNumber = 0x005A;
    explicit XlCrn(const XlHeader& header) : XlRecord(header) {}
    void Accept(XlDataModelVisitor& visitor) override;
    uint8_t lastColumn = 0;
    uint8_t firstColumn = 0;
    uint16_t row = 0;
};

// The XCT and CRN records of one link; indexed access counts from a base index.
class XlLinkOperandTable : public XlCollection {
public:
    uint32_t first = 0;
    uint32_t second = 0;
    uint32_t base = 0;
    // The record at index - base; out of range: CsException 1006.
    XlRecord* At(uint32_t index) const;
};

class XlLink : public XlObject {
public:
    XlLink() = default;
    XlLink(const XlLink&) = delete;
    XlLink& operator=(const XlLink&) = delete;
    ~XlLink() override { Clear(); }

    int32_t type = XlLinkType::Unknown;
    uint16_t sheetCount = 0;
    uint32_t skippedCacheRecords = 0;
    bool keepCache = true;

    void SetFileName(XlString* s) {
        if (s != m_fileName) delete m_fileName;
        m_fileName = s;
    }
    XlString* FileName() const { return m_fileName; }
    XlString* GetSheetName(uint32_t i) const { return m_sheetNames.At(i); }
    uint32_t SheetNameCount() const { return m_sheetNames.GetCount(); }
    void AddSheetName(XlString* s);
    XlExternName* GetExternName(uint32_t i) const { return m_names.At(i); }
    uint32_t ExternNameCount() const { return m_names.GetCount(); }
    void AddExternName(XlExternName* n);
    // Takes the record out of the holder; an empty holder throws 1005.
    void AddCacheRecord(ChAutoPtr<XlRecord>& holder);
    uint32_t GetCacheRecordCount() const;
    const XlLinkOperandTable& CacheRecords() const { return m_cache; }
    // Everything the link owns; type, sheet count and the keep flag stay.
    void Clear();

private:
    XlString* m_fileName = nullptr;
    ChVector<XlString*> m_sheetNames{10};
    ChVector<XlExternName*> m_names{10};
    XlLinkOperandTable m_cache;
};

class XlLinkLookupTable : public XlObject, public XlXtiList {
public:
    void Clear() { ClearXtis(); }
};

class XlLinkTable : public XlObject {
public:
    XlLinkTable() = default;
    XlLinkTable(const XlLinkTable&) = delete;
    XlLinkTable& operator=(const XlLinkTable&) = delete;
    ~XlLinkTable() override { Clear(); }

    XlLinkLookupTable& Lookup() { return m_lookup; }
    const XlLinkLookupTable& Lookup() const { return m_lookup; }
    XlLink* GetLink(uint32_t i) const { return m_links.At(i); }
    uint32_t LinkCount() const { return m_links.GetCount(); }
    // Null throws CsException 1003.
    void AddLink(XlLink* link);
    void ClearLinks();
    void Clear() {
        m_lookup.Clear();
        ClearLinks();
    }

private:
    XlLinkLookupTable m_lookup;
    ChVector<XlLink*> m_links{10};
};

// The workbook's link table, held through an owning pointer that may be empty.
using XlLinkTableHolder = ChAutoPtr<XlLinkTable>;

void EnsureLinkTable(XlLinkTableHolder& holder);
XlLinkTable* CopyLinkTable(const XlLinkTable& table);
XlLink* CopyLink(const XlLink& link);
// The XTI that covers the sheets at positions first and last of the workbook
// (in either order), appended with the internal link (made with sheetCount
// sheets when there is none) when no XTI does yet. A position outside the
// workbook's sheetCount sheets: CsException 22541.
uint16_t GetXtiForSheets(XlLinkTableHolder& holder, int32_t first, int32_t last, int32_t sheetCount);
XlLinkTable* CopyHeldLinkTable(XlLinkTableHolder& holder);
// Holds a copy of table, then gives every one of the workbook's sheets its own
// internal XTI.
void RebuildLinkTable(XlLinkTableHolder& holder, const XlLinkTable& table, int32_t sheetCount);
