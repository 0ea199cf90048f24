// Column settings and merged areas of a worksheet: the COLINFO records and their
// table, the column bitmap record (GCW), MERGECELLS and the sheet's merge table.
// The width records without more than numbers are generated (XlPlainRecords.h).
#pragma once

#include <cstdint>

#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlRecord.h"
#include "RXF_Excel/src/XlObjectModel/XlRef.h"

// The COLINFO records of a sheet in file order; each getter takes a record position
// and throws CsException 1006 when it is not below the count.
class XlColumnTable : public XlCollection {
public:
    // Values above 255 read as 255: a record may end at column 256.
    int32_t GetFirstColumn(uint32_t i) const;
    int32_t GetLastColumn(uint32_t i) const;
    uint16_t GetColumnWidth(uint32_t i) const { return Info(i).GetWidth(); }
    int16_t GetColumnFormat(uint32_t i) const { return Info(i).GetXf(); }
    bool IsColumnHidden(uint32_t i) const { return Info(i).GetHidden() != 0; }

private:
    const XlColInfo& Info(uint32_t i) const;
};

class XlGcw : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00AB;
    explicit XlGcw(const XlHeader& header) : XlRecord(header) {}
    ~XlGcw() override { delete[] m_bitmap; }
    void Accept(XlDataModelVisitor& visitor) override;

    // Takes a new[] block; the one held before is freed.
    void SetBitmap(uint8_t* bytes, uint16_t count);
    const uint8_t* Bitmap() const { return m_bitmap; }
    uint16_t ByteCount() const { return m_count; }

private:
    uint8_t* m_bitmap = nullptr;
    uint16_t m_count = 0;
};

class XlMerge : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00E5;
    // Ranges the writer puts in one MERGECELLS record at most.
    static constexpr uint32_t kMaxRanges = 1024;

    XlMerge() : XlRecord(kRecordNumber, 2, 9) {}
    explicit XlMerge(const XlHeader& header) : XlRecord(header) {}
    ~XlMerge() override { ClearRefs(); }
    void Accept(XlDataModelVisitor& visitor) override;

    // Cleared, the record only forgets its ranges when cleared or destroyed.
    uint8_t ownsRanges = 1;

    int32_t ComputeLength() const { return int32_t(8 * m_ranges.GetCount() + 2); }
    void ClearRefs();
    uint32_t RefCount() const { return m_ranges.GetCount(); }
    XlRef* GetRef(uint32_t i) const { return m_ranges.At(i); }
    // Takes ownership (while the owns flag is set); null throws CsException 1003.
    void AddRef(XlRef* range);

private:
    ChVector<XlRef*> m_ranges{10};
};

// All merged ranges of a sheet, in file order; it owns them.
class XlMergeTable : public XlObject {
public:
    XlMergeTable() = default;
    XlMergeTable(const XlMergeTable&) = delete;
    XlMergeTable& operator=(const XlMergeTable&) = delete;
    ~XlMergeTable() override { ClearRefs(); }

    void ClearRefs();
    uint32_t RefCount() const { return m_ranges.GetCount(); }
    XlRef* GetRef(uint32_t i) const { return m_ranges.At(i); }
    // Takes ownership; null throws CsException 1003.
    void AddRef(XlRef* range);
    // A merged area in the engine's coordinates; whole rows and columns, which the
    // engine marks with its larger limits, end at the sheet's last row or column.
    void AddSheetArea(int32_t top, int32_t left, int32_t bottom, int32_t right);
    // Takes over the ranges of a MERGECELLS record read from a file and clears its
    // owns flag, so the record can be destroyed.
    void TakeFrom(XlMerge& record);
    // MERGECELLS records for writing, each with at most 1024 ranges that only
    // borrow the table's, their lengths set; ranges whose columns lie past the
    // sheet are brought back to its last column first.
    void MakeRecords(CsSimpleHeapVector<XlRecord>& out);

private:
    ChVector<XlRef*> m_ranges{10};
};
