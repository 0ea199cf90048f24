// The records that frame a substream (BOF; EOF is a plain record), CONTINUE as a
// model object, and what the reader keeps about the substream it is in. The BOF
// record decides the BIFF version code that every later record header carries.
#pragma once

#include <cstdint>

#include "RXF_Excel/src/XlObjectModel/XlPageSetup.h"
#include "RXF_Excel/src/XlObjectModel/XlRecord.h"
#include "RXF_Excel/src/XlObjectModel/XlRows.h"
#include "RXF_Excel/src/XlObjectModel/XlWorkbookGlobals.h"

// Substream types of the BOF record.
namespace XlSubstreamType {
constexpr int32_t Globals = 0x0005;
constexpr int32_t Worksheet = 0x0010;
constexpr int32_t Chart = 0x0020;
constexpr int32_t MacroSheet = 0x0040;
}  // namespace XlSubstreamType

class XlBof : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x0809;
    XlBof() : XlRecord(kRecordNumber, 0, 9) {}
    explicit XlBof(const XlHeader& header) : XlRecord(header) {}
    void Accept(XlDataModelVisitor& visitor) override;

    // The version code from the header's number and length, stored in the header.
    uint8_t DetectVersion();
    // The payload length that belongs to the header's version code.
    int32_t LengthForVersion() const;

    uint32_t lowestVersion = 0x0206;
    uint32_t flags = 1;
    uint16_t biffVersion = 0x0600;
    int32_t substreamType = XlSubstreamType::Globals;
    uint16_t build = 7902;
    uint16_t year = 1997;
};

class XlContinue : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = kXlContinueRecord;
    XlContinue() : XlRecord(kRecordNumber, 0, 9) {}
    explicit XlContinue(const XlHeader& header) : XlRecord(header) {}
    ~XlContinue() override { Free(); }
    void Accept(XlDataModelVisitor& visitor) override;

    // Takes a new[] array the record frees.
    void SetOwnedData(uint8_t* bytes, uint32_t size);
    // Borrows bytes that stay the caller's.
    void SetBorrowedData(uint8_t* bytes, uint32_t size);
    const uint8_t* Data() const { return m_data; }
    uint32_t DataSize() const { return m_size; }
    bool OwnsData() const { return m_owns; }

private:
    void Free();

    uint8_t* m_data = nullptr;
    uint32_t m_size = 0;
    bool m_owns = true;
};

class XlSubstreamProperties : public XlObject {
public:
    XlSubstreamProperties() { Reset(); }
    XlSubstreamProperties(const XlSubstreamProperties&) = delete;
    XlSubstreamProperties& operator=(const XlSubstreamProperties&) = delete;

    XlSheetInfo sheetInfo;
    XlPageProperties pageProperties;
    XlCellTableInfo cellTableInfo;
    int32_t firstDrawingPosition = -1;
    int32_t drawingHeaderPosition = -1;

    void Reset();
};
