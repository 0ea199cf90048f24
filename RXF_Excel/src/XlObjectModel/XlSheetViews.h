// How a worksheet is shown: WINDOW2, PANE and SELECTION records (SCL and SHEETEXT
// are generated), the view of one window that groups them, and the sheet's table
// of window views with its drawing selection.
#pragma once

#include <cstdint>

#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlRecord.h"
#include "RXF_Excel/src/XlObjectModel/XlRef.h"

// Pane numbers of PANE and SELECTION.
namespace XlPaneId {
constexpr int32_t BottomRight = 0;
constexpr int32_t TopRight = 1;
constexpr int32_t BottomLeft = 2;
constexpr int32_t TopLeft = 3;
}  // namespace XlPaneId

class XlWindow2 : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x023E;
    XlWindow2() : XlRecord(kRecordNumber, 18, 9) {}
    explicit XlWindow2(const XlHeader& header) : XlRecord(header) {}
    void Accept(XlDataModelVisitor& visitor) override;

    // Settles the payload layout from the header's length and version code: a
    // BIFF8 record of 14 or 10 bytes is read as the BIFF2 or BIFF5 layout. A
    // length no layout has: CsException 8003.
    void ResolveLayout();

    uint32_t headerColor = 64;
    uint16_t pageBreakZoom = 0;
    uint16_t normalZoom = 0;
    uint8_t showFormulas = 0;
    uint8_t showGridlines = 1;
    uint8_t showHeadings = 1;
    uint8_t frozen = 0;
    uint8_t showZeros = 1;
    uint8_t defaultGridColor = 1;
    uint8_t rightToLeft = 0;
    uint8_t showOutline = 1;
    uint8_t frozenNoSplit = 0;
    uint8_t selected = 1;
    uint8_t active = 1;
    uint8_t pageBreakPreview = 0;
    uint16_t firstRow = 0;
    uint16_t firstColumn = 0;
};

class XlPane : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x0041;
    XlPane() : XlRecord(kRecordNumber, 10, 9) {}
    explicit XlPane(const XlHeader& header) : XlRecord(header) {}
    // A pane with all its defaults is not visited, so never written.
    void Accept(XlDataModelVisitor& visitor) override;

    // 0 no split; 1 the vertical position is 0; 2 the horizontal one is 0; else 3.
    int32_t GetSplitKind() const;

    uint16_t horizontalSplit = 0xFFFF;
    uint16_t verticalSplit = 0xFFFF;
    uint16_t topRow = 0xFFFF;
    uint16_t leftColumn = 0xFFFF;
    int32_t activePane = XlPaneId::TopLeft;
};

class XlSelection : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x001D;
    XlSelection() : XlRecord(kRecordNumber, 9, 9) {}
    explicit XlSelection(const XlHeader& header) : XlRecord(header) {}
    ~XlSelection() override;
    void Accept(XlDataModelVisitor& visitor) override;

    // Takes ownership (while the owns flag is set); null throws CsException 1003.
    void AddRef(XlRef* range);
    XlRef* GetRef(uint32_t i) const { return m_ranges.At(i); }
    uint32_t RefCount() const { return m_ranges.GetCount(); }
    void ClearRefs();

    uint16_t activeRow = 0;
    uint16_t activeColumn = 0;
    uint16_t activeRange = 0;
    int32_t pane = XlPaneId::TopLeft;
    uint8_t ownsRanges = 1;

private:
    ChVector<XlRef*> m_ranges{10};
};

// The view of one window on the sheet; every part may be absent.
class XlSheetPresentation : public XlObject {
public:
    XlSheetPresentation() = default;
    XlSheetPresentation(const XlSheetPresentation&) = delete;
    XlSheetPresentation& operator=(const XlSheetPresentation&) = delete;
    ~XlSheetPresentation() override { Clear(); }

    void SetWindow2(XlWindow2* w);
    void SetScl(XlScl* s);
    void SetPane(XlPane* p);
    XlWindow2* Window2() const { return m_window2; }
    XlScl* Scl() const { return m_scl; }
    XlPane* Pane() const { return m_pane; }
    // Pane numbers other than 0 to 3 address the top-left slot.
    XlSelection* GetSelection(int32_t pane) const { return m_selections[Slot(pane)]; }
    void SetSelection(int32_t pane, XlSelection* s);
    // Into its pane's slot, or its ranges moved onto the selection already there.
    void AddSelection(XlSelection* s);
    void Clear();
    // Only a default WINDOW2.
    void Reset();

private:
    static int Slot(int32_t pane) { return pane >= 0 && pane <= 3 ? pane : 3; }

    XlWindow2* m_window2 = nullptr;
    XlScl* m_scl = nullptr;
    XlPane* m_pane = nullptr;
    XlSelection* m_selections[4] = {};
};

class XlSheetPresentationTable : public XlObject {
public:
    XlSheetPresentationTable() = default;
    XlSheetPresentationTable(const XlSheetPresentationTable&) = delete;
    XlSheetPresentationTable& operator=(const XlSheetPresentationTable&) = delete;
    ~XlSheetPresentationTable() override { Clear(); }

    // Null throws CsException 1003; an index out of range 1006.
    void AddPresentation(XlSheetPresentation* p);
    XlSheetPresentation* GetPresentation(uint32_t i) const { return m_presentations.At(i); }
    uint32_t PresentationCount() const { return m_presentations.GetCount(); }
    // The MSODRAWINGSELECTION record; the one before is deleted.
    void SetDrawingSelection(XlRecord* selection);
    XlRecord* DrawingSelection() const { return m_drawingSelection; }
    void Clear();
    // One window with a default WINDOW2 and nothing else.
    void Reset();

private:
    ChVector<XlSheetPresentation*> m_presentations{10};
    XlRecord* m_drawingSelection = nullptr;
};
