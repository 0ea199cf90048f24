// Sheet-wide settings of a worksheet besides views and page setup: the property
// set the reader fills from WSBOOL, GUTS, the width and height records, the print
// flags, the tab colour, page breaks and code name; the sheet protection set; the
// protected ranges (FEAT records) with their table; and where the sheet's
// background picture lies. WSBOOL, GUTS and FEATHDR are generated records.
#pragma once

#include <cstdint>

#include "RXF_Excel/src/XlObjectModel/XlPageSetup.h"
#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlRecord.h"
#include "RXF_Excel/src/XlObjectModel/XlRef.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "base/oc/OcText.h"

// Enhanced protection: a set flag allows the action on the protected sheet.
namespace XlAllow {
constexpr int kFlags = 15;
constexpr int SelectLocked = 10;
constexpr int SelectUnlocked = 14;
}  // namespace XlAllow

// A FEAT record of the protection kind. Decoded, its fields hold the parts and
// the data block only the trailing security descriptor; undecoded, the block is
// the whole payload as read, written back unchanged.
class XlRangeProtection : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x0868;
    explicit XlRangeProtection(const XlHeader& header) : XlRecord(header) {}
    ~XlRangeProtection() override;
    void Accept(XlDataModelVisitor& visitor) override;

    void SetTitle(XlString* title);
    XlString* Title() const { return m_title; }
    // Takes ownership; null throws CsException 1003.
    void AddRef(XlRef* range);
    XlRef* GetRef(uint32_t i) const { return m_ranges.At(i); }
    uint32_t RefCount() const { return m_ranges.GetCount(); }
    void ClearRefs();
    // Takes a new[] block; the one before is freed.
    void SetData(uint8_t* bytes, uint16_t size, uint16_t flags);
    const uint8_t* Data() const { return m_data; }
    uint16_t DataSize() const { return m_dataSize; }

    uint16_t passwordHash = 0;
    uint16_t flags = 0;  // bit 0: a security descriptor follows
    uint8_t decoded = 0;

private:
    XlString* m_title = nullptr;
    ChVector<XlRef*> m_ranges{10};
    uint8_t* m_data = nullptr;
    uint16_t m_dataSize = 0;
};

class XlRangeProtectionTable : public XlCollection {};

class XlWorksheetProperties : public XlObject {
public:
    XlWorksheetProperties() { Reset(); }
    XlWorksheetProperties(const XlWorksheetProperties&) = delete;
    XlWorksheetProperties& operator=(const XlWorksheetProperties&) = delete;
    ~XlWorksheetProperties() override;

    uint16_t defaultColumnWidth;
    int32_t standardWidth;  // -1: none
    uint16_t defaultRowHeight;
    uint8_t gridSet;
    uint16_t rowGutter, columnGutter, rowLevels, columnLevels;
    uint8_t rowUnsynced, rowsHidden, extraSpaceAbove, extraSpaceBelow;
    uint8_t showPageBreaks, dialogSheet, applyStyles, rowSumsBelow, columnSumsRight, fitToPage,
        showOutlineSymbols, altExprEval, altFormulaEntry;
    uint8_t printHeaders;
    uint8_t printGridlines;
    int16_t tabColor;  // -1: none
    OcText codeName;
    // Set when the sheet held a record numbered 0x0061; carried over, not interpreted.
    uint8_t record0061Present;

    // Null throws CsException 1003; an index out of range 1006.
    void AddHorizontalBreak(XlBrk* b);
    void AddVerticalBreak(XlBrk* b);
    XlBrk* GetHorizontalBreak(uint32_t i) const { return m_horizontal.At(i); }
    XlBrk* GetVerticalBreak(uint32_t i) const { return m_vertical.At(i); }
    uint32_t HorizontalBreakCount() const { return m_horizontal.GetCount(); }
    uint32_t VerticalBreakCount() const { return m_vertical.GetCount(); }
    void ClearHorizontalBreaks();
    void ClearVerticalBreaks();

    void Reset();
    // Copies every value and makes copies of the other's breaks.
    virtual void Assign(const XlWorksheetProperties& other);

private:
    ChVector<XlBrk*> m_horizontal{10};
    ChVector<XlBrk*> m_vertical{10};
};

class XlWorksheetProtection : public XlObject {
public:
    XlWorksheetProtection() { Reset(); }

    uint8_t sheetProtected;
    uint8_t scenariosProtected;
    uint8_t objectsProtected;
    uint8_t allow[XlAllow::kFlags];
    uint16_t passwordHash;

    void Assign(const XlWorksheetProtection& other) {
        if (this != &other) *this = other;
    }
    void Reset();
    // Default: no protection records are written.
    bool IsDefault() const;
};

class XlSheetBackgroundInfo : public XlObject {
public:
    int32_t position = 0;  // of the BITMAP record
    uint32_t size = 0;
    uint32_t format = 0;
    uint32_t environment = 1;
    void Reset() { *this = XlSheetBackgroundInfo(); }
};
