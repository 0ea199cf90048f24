// Ordered placement of cells in rows and rows in blocks, with the block's
// cursor for cells that arrive in row order.
#include "RXF_Excel/src/XlObjectModel/XlRows.h"

#include "RXF_Excel/src/XlObjectModel/XlDataModelVisitor.h"
#include "base/core/CsException.h"

void XlDbCell::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }

void XlDbCell::SetOffsets(uint16_t* offsets, uint32_t count) {
    if (offsets != m_offsets) delete[] m_offsets;
    m_offsets = offsets;
    m_count = offsets ? count : 0;
}

void XlDbCell::SetOffsetsFrom(const ChVector<uint16_t>& offsets) {
    const uint32_t n = offsets.GetCount();
    uint16_t* copy = n ? new uint16_t[n] : nullptr;
    for (uint32_t i = 0; i < n; ++i) copy[i] = offsets[i];
    SetOffsets(copy, n);
}

void XlIndex::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }

void XlIndex::SetOffsets(uint32_t* offsets, uint32_t count) {
    if (offsets != m_offsets) delete[] m_offsets;
    m_offsets = offsets;
    m_count = offsets ? count : 0;
}

void XlRowProperties::SetFromRow(const XlRow& r) {
    row = r.GetRow();
    height = r.GetHeight();
    xf = r.GetXf();
    outlineLevel = r.GetOutlineLevel();
    defaultHeight = r.GetDefaultHeight();
    collapsed = r.GetCollapsed();
    hidden = r.GetZeroHeight();
    customHeight = r.GetUnsynced();
    formatted = r.GetFormatted();
    thickTop = r.GetThickTop();
    thickBottom = r.GetThickBottom();
    phonetic = r.GetPhonetic();
    reservedBit = r.GetOptionBit8();
    defined = 1;
}

XlCellRow::~XlCellRow() {
    Clear();
    delete m_properties;
}

void XlCellRow::CreateProperties() {
    if (!m_properties) m_properties = new XlRowProperties();
}

void XlCellRow::Clear() {
    if (m_properties) m_properties->defined = 0;
    while (m_cells.GetCount() > 0) {
        delete m_cells.Last();
        m_cells.SetCount(m_cells.GetCount() - 1);
    }
    writeCursor = 0;
}

int16_t XlCellRow::LastColumn() const {
    if (!Defined()) throw CsException(CsError::MissingObject);
    if (m_cells.GetCount() == 0) return -1;
    return int16_t(m_cells.Last()->column);
}

void XlCellRow::AddCell(XlCell* cell) {
    if (!Defined()) throw CsException(CsError::MissingObject);
    if (!cell || cell->row != m_properties->row) throw CsException(CsError::OutOfRange);
    const int16_t column = int16_t(cell->column);
    // Columns compare as signed 16-bit values; a column of 0x8000 or more on an
    // empty row still belongs to the row rather than being dropped unowned.
    if (m_cells.GetCount() == 0 || column > LastColumn()) {
        if (m_cells.GetCount() == 0) m_properties->firstColumn = cell->column;
        m_cells.Append(cell);
        if (cell->column >= m_properties->columnAfterLast) m_properties->columnAfterLast = uint16_t(cell->column + 1);
        return;
    }
    for (uint32_t i = 0; i < m_cells.GetCount(); ++i) {
        const int16_t here = int16_t(m_cells[i]->column);
        if (here == column) {
            delete cell;
            return;
        }
        if (here > column) {
            m_cells.InsertAt(i, cell);
            if (i == 0) m_properties->firstColumn = cell->column;
            return;
        }
    }
}

uint16_t XlRowBlock::FirstRow() const {
    if (m_rows.GetCount() == 0) throw CsException(CsError::MissingObject);
    return m_rows[0]->Properties()->row;
}

uint16_t XlRowBlock::LastRow() const {
    if (m_rows.GetCount() == 0) throw CsException(CsError::MissingObject);
    return m_rows.Last()->Properties()->row;
}

void XlRowBlock::AddRow(XlCellRow* row) {
    if (!row) throw CsException(CsError::MissingObject);
    row->CreateProperties();
    const uint16_t number = row->Properties()->row;
    if (m_rows.GetCount() == 0 || number > LastRow()) {
        m_rows.Append(row);
        return;
    }
    for (uint32_t i = 0; i < m_rows.GetCount(); ++i) {
        const uint16_t here = m_rows[i]->Properties()->row;
        if (here == number) {
            delete row;
            return;
        }
        if (here > number) {
            m_rows.InsertAt(i, row);
            return;
        }
    }
}

bool XlRowBlock::AddCell(XlCell* cell) {
    if (!cell || m_rows.GetCount() == 0 || cell->row < FirstRow() || cell->row > LastRow()) return false;
    if (lookupIndex < m_rows.GetCount() && cell->row == lookupRow &&
        m_rows[lookupIndex]->Properties()->row == lookupRow) {
        m_rows[lookupIndex]->AddCell(cell);
        return true;
    }
    if (cell->row > lookupRow && uint32_t(lookupIndex) + 1 < m_rows.GetCount()) {
        ++lookupIndex;
        lookupRow = m_rows[lookupIndex]->Properties()->row;
        if (lookupRow == cell->row) {
            m_rows[lookupIndex]->AddCell(cell);
            return true;
        }
    }
    lookupIndex = 0;
    lookupRow = m_rows[0]->Properties()->row;
    for (uint32_t i = 0; i < m_rows.GetCount(); ++i) {
        if (m_rows[i]->Properties()->row == cell->row) {
            lookupIndex = uint16_t(i);
            lookupRow = cell->row;
            m_rows[i]->AddCell(cell);
            return true;
        }
    }
    delete cell;
    return true;
}

void XlRowBlock::Clear() {
    while (m_rows.GetCount() > 0) {
        delete m_rows.Last();
        m_rows.SetCount(m_rows.GetCount() - 1);
    }
    writeCursor = 0;
    lookupIndex = 0;
    lookupRow = 0;
}
