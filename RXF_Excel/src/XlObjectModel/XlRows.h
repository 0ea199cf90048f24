// Rows of cells and row blocks as the reader and writer handle them, the DBCELL
// and INDEX records that locate the blocks, and the extent of a sheet's cells.
#pragma once

#include <cstdint>

#include "RXF_Excel/src/XlObjectModel/XlCellRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlRecord.h"

class XlDbCell : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00D7;
    XlDbCell() : XlRecord(kRecordNumber, 4, 9) {}
    explicit XlDbCell(const XlHeader& header) : XlRecord(header) {}
    ~XlDbCell() override { delete[] m_offsets; }
    void Accept(XlDataModelVisitor& visitor) override;

    // Takes a new[] array of count row offsets.
    void SetOffsets(uint16_t* offsets, uint32_t count);
    void SetOffsetsFrom(const ChVector<uint16_t>& offsets);
    const uint16_t* Offsets() const { return m_offsets; }
    uint32_t Count() const { return m_count; }

    uint32_t firstRowOffset = 0;

private:
    uint16_t* m_offsets = nullptr;
    uint32_t m_count = 0;
};

class XlIndex : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x020B;
    XlIndex() : XlRecord(kRecordNumber, 16, 9) {}
    explicit XlIndex(const XlHeader& header) : XlRecord(header) {}
    ~XlIndex() override { delete[] m_offsets; }
    void Accept(XlDataModelVisitor& visitor) override;

    // Takes a new[] array of count DBCELL positions.
    void SetOffsets(uint32_t* offsets, uint32_t count);
    const uint32_t* Offsets() const { return m_offsets; }
    uint32_t Count() const { return m_count; }

    uint32_t firstRow = 0;
    uint32_t rowAfterLast = 0;

private:
    uint32_t* m_offsets = nullptr;
    uint32_t m_count = 0;
};

class XlRowProperties : public XlObject {
public:
    uint16_t row = 0;
    uint16_t height = 0;
    uint16_t xf = 15;
    uint16_t firstColumn = 0;
    uint16_t columnAfterLast = 0;
    uint8_t outlineLevel = 0;
    uint8_t defined = 0;
    uint8_t defaultHeight = 1;
    uint8_t collapsed = 0;
    uint8_t hidden = 0;
    uint8_t customHeight = 0;
    uint8_t formatted = 0;
    uint8_t thickTop = 0;
    uint8_t thickBottom = 0;
    uint8_t phonetic = 0;
    uint8_t reservedBit = 0;

    // Takes the ROW record's values and marks the properties defined.
    void SetFromRow(const XlRow& record);
};

class XlCellRow : public XlObject {
public:
    XlCellRow() = default;
    XlCellRow(const XlCellRow&) = delete;
    XlCellRow& operator=(const XlCellRow&) = delete;
    ~XlCellRow() override;

    void CreateProperties();
    XlRowProperties* Properties() const { return m_properties; }
    // Undefined properties, deletes every cell, write cursor 0.
    void Clear();
    // Column of the last cell, -1 without cells; undefined properties: CsException 1003.
    int16_t LastColumn() const;
    // Takes ownership and places the cell by column; a second cell for a column is
    // deleted. Undefined properties: 1003; a cell of another row: 1005 (the cell
    // stays with the caller in both cases).
    void AddCell(XlCell* cell);
    uint32_t CellCount() const { return m_cells.GetCount(); }
    XlCell* Cell(uint32_t i) const { return m_cells.At(i); }

    uint32_t writeCursor = 0;

private:
    bool Defined() const { return m_properties && m_properties->defined; }

    XlRowProperties* m_properties = nullptr;
    ChVector<XlCell*> m_cells{10};
};

class XlRowBlock : public XlObject {
public:
    XlRowBlock() = default;
    XlRowBlock(const XlRowBlock&) = delete;
    XlRowBlock& operator=(const XlRowBlock&) = delete;
    ~XlRowBlock() override { Clear(); }

    // Empty block: CsException 1003.
    uint16_t FirstRow() const;
    uint16_t LastRow() const;
    // Takes ownership and places the row by number; a second row for a number is
    // deleted. Null: 1003.
    void AddRow(XlCellRow* row);
    // Hands the cell to the block's row of its number. A cell outside the block's
    // rows, or a null one, stays with the caller (false); one whose row the block
    // lacks is deleted.
    bool AddCell(XlCell* cell);
    void Clear();
    uint32_t RowCount() const { return m_rows.GetCount(); }
    XlCellRow* Row(uint32_t i) const { return m_rows.At(i); }

    uint16_t writeCursor = 0;
    uint16_t lookupIndex = 0;
    uint16_t lookupRow = 0;

private:
    ChVector<XlCellRow*> m_rows{10};
};

class XlCellTableInfo : public XlObject {
public:
    XlCellTableInfo() = default;
    XlCellTableInfo(const XlCellTableInfo&) = default;
    XlCellTableInfo& operator=(const XlCellTableInfo& other) {
        if (this != &other) Set(other.firstRow, other.rowAfterLast, other.firstColumn, other.columnAfterLast);
        return *this;
    }
    virtual void CopyFrom(const XlCellTableInfo& other) { *this = other; }

    void Set(uint32_t first, uint32_t afterLast, uint32_t firstCol, uint32_t afterLastCol) {
        firstRow = first;
        rowAfterLast = afterLast;
        firstColumn = firstCol;
        columnAfterLast = afterLastCol;
    }
    void Clear() { Set(0, 0, 0, 0); }

    uint32_t firstRow = 0;
    uint32_t rowAfterLast = 0;
    uint32_t firstColumn = 0;
    uint32_t columnAfterLast = 0;
};
