// Workbook-level records and settings of the globals substream: the sheet table,
// sheet ids, code name, the workbook windows and their engine-side copies, the
// document properties and file history, and a sheet's calculation settings.
#pragma once

#include <cstdint>

#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlRecord.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "base/oc/OcText.h"

class XlTabId : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x013D;
    XlTabId() : XlRecord(kRecordNumber, 0, 9) {}
    explicit XlTabId(const XlHeader& header) : XlRecord(header) {}
    ~XlTabId() override;
    void Accept(XlDataModelVisitor& visitor) override;

    // Takes a new[] array of count ids and owns it.
    void SetIds(uint16_t* ids, uint16_t count);
    const uint16_t* Ids() const { return m_ids; }
    uint16_t Count() const { return m_count; }
    // A writer that lends another object's array clears this before destroying the record.
    bool owns = true;

private:
    uint16_t m_count = 0;
    uint16_t* m_ids = nullptr;
};

class XlCodeName : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x01BA;
    XlCodeName() : XlRecord(kRecordNumber, 2, 9) {}
    explicit XlCodeName(const XlHeader& header) : XlRecord(header) {}
    ~XlCodeName() override { delete m_name; }
    void Accept(XlDataModelVisitor& visitor) override;

    void SetName(XlString* name);
    XlString* Name() const { return m_name; }
    uint32_t ComputeLength() const { return m_name ? m_name->ComputeLength() : 2; }

private:
    XlString* m_name = nullptr;
};

class XlBoundSheet : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x0085;
    XlBoundSheet() : XlRecord(kRecordNumber, 7, 9) {}
    explicit XlBoundSheet(const XlHeader& header) : XlRecord(header) {}
    ~XlBoundSheet() override { delete m_name; }
    void Accept(XlDataModelVisitor& visitor) override;

    void SetName(XlString* name);
    XlString* Name() const { return m_name; }
    // The name's size plus 5, or 7 without a name.
    uint32_t ComputeLength() const { return m_name ? m_name->ComputeLength() + 5 : 7; }

    int32_t streamPosition = 0;
    int32_t sheetType = 0;
    int32_t visibility = 0;

private:
    XlString* m_name = nullptr;
};

class XlSheetInfoTable : public XlCollection {
public:
    // Index out of range: CsException 1006; a sheet without a name: 1003.
    const OcText& GetSheetName(uint32_t index) const;
    int32_t GetSheetVisibility(uint32_t index) const { return Sheet(index)->visibility; }
    int32_t GetSheetType(uint32_t index) const { return Sheet(index)->sheetType; }
    int32_t GetSheetPosition(uint32_t index) const { return Sheet(index)->streamPosition; }
    void GetSheetNames(ChVector<OcText*>& names) const;
    // One worksheet, "Sheet1".
    void SetDefault();
    XlBoundSheet* Sheet(uint32_t index) const;
};

// Identity of the substream being read or written.
class XlSheetInfo : public XlObject {
public:
    int32_t substreamType = 0x0010;
    int32_t streamPosition = -1;

    void Reset() {
        substreamType = 0x0010;
        streamPosition = -1;
    }
};

// The engine-side copy of one workbook window.
class XlDocumentPresentation : public XlObject {
public:
    XlDocumentPresentation() = default;
    XlDocumentPresentation(const XlDocumentPresentation&) = default;
    virtual XlDocumentPresentation& operator=(const XlDocumentPresentation& other);

    uint16_t activeSheet = 0;
    uint16_t selectedCount = 1;
    bool tabsShown = true;
    uint16_t firstVisibleTab = 0;
    uint16_t tabRatio = 600;
    uint16_t x = 0;
    uint16_t y = 45;
    uint16_t width = 15960;
    uint16_t height = 14310;
    bool hidden = false;
    bool minimized = false;
    bool horizontalScroll = true;
    bool verticalScroll = true;

    void Reset() { *this = XlDocumentPresentation(); }
    void SetActiveSheet(uint16_t active, uint16_t selected) {
        activeSheet = active;
        selectedCount = selected;
    }
    // Field for field from and to a WINDOW1 record.
    void SetFromWindow(const XlWindow1& w);
    void CopyToWindow(XlWindow1& w) const;
};

class XlDocumentPresentationTable : public XlObject {
public:
    XlDocumentPresentationTable() = default;
    XlDocumentPresentationTable(const XlDocumentPresentationTable&) = delete;
    XlDocumentPresentationTable& operator=(const XlDocumentPresentationTable&) = delete;
    ~XlDocumentPresentationTable() override { Clear(); }

    void Clear();
    uint32_t Count() const { return m_list.GetCount(); }
    // Out of range: CsException 1006.
    XlDocumentPresentation* GetPresentation(uint32_t index) const { return m_list.At(index); }
    // Takes ownership; null: 1003.
    void AddPresentation(XlDocumentPresentation* presentation);
    // One default window.
    void SetDefault();

private:
    ChVector<XlDocumentPresentation*> m_list{10};
};

class XlDocumentProperties : public XlObject {
public:
    XlDocumentProperties() = default;
    XlDocumentProperties(const XlDocumentProperties& other) : XlObject() { *this = other; }
    XlDocumentProperties& operator=(const XlDocumentProperties& other);
    ~XlDocumentProperties() override { delete[] m_sheetIds; }

    uint16_t dateBase = 1900;
    uint16_t codePage = 1200;
    int32_t country = 1;
    bool excel9 = false;
    bool usesElfs = false;
    bool fullPrecision = true;
    bool refreshAll = false;
    bool noSaveExternalValues = false;
    bool hasEnvelope = false;
    bool envelopeVisible = false;
    bool envelopeInitDone = false;
    // When linked values are updated: 0 ask the user, 1 never, 2 always.
    uint8_t updateLinks = 0;
    bool hideBorderUnselectedLists = false;
    bool hasVbaProject = false;
    uint32_t engineId = 0x58787858;
    OcText codeName;
    int32_t displayMode = 0;

    void SetDateBase(uint16_t year) { dateBase = year; }
    void SetCodePage(uint16_t cp) { codePage = cp; }
    // Takes a new[] array of count ids.
    void SetSheetIds(uint16_t* ids, uint16_t count);
    const uint16_t* SheetIds() const { return m_sheetIds; }
    uint16_t SheetIdCount() const { return m_sheetIdCount; }
    // Defaults, with the one sheet id 1 and an empty code name.
    void Reset();

private:
    uint16_t m_sheetIdCount = 0;
    uint16_t* m_sheetIds = nullptr;
};

// The file-history fields of the globals BOF record.
class XlDocumentInfo : public XlObject {
public:
    uint16_t build = 7902;
    uint16_t year = 1997;
    uint32_t lowestVersion = 0x206;
    bool windows = true;
    bool risc = false;
    bool beta = false;
    bool anyWindows = false;
    bool anyMac = false;
    bool anyBeta = false;
    bool anyRisc = false;
    bool optionBit6 = false;

    void Reset() { *this = XlDocumentInfo(); }
};

class XlCalculationProperties : public XlObject {
public:
    XlCalculationProperties() = default;
    XlCalculationProperties(const XlCalculationProperties&) = default;
    virtual XlCalculationProperties& operator=(const XlCalculationProperties& other);

    double maxChange = 0.001;
    // Automatic unless a CalcMode record says otherwise: a sheet written
    // without one is calculated automatically.
    int32_t calcMode = 1;
    uint16_t maxIterations = 100;
    bool iterate = false;
    int32_t refMode = 0;
    bool recalcBeforeSave = true;

    void Reset() { *this = XlCalculationProperties(); }
};
