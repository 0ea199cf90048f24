// The base-formula table's slots and the resolution of exp-token formulas.
#include "RXF_Excel/src/XlObjectModel/XlFormulaProcessor.h"

#include <cstring>

#include "base/core/CsException.h"

void XlBaseFormulaTable::Add(XlRecord* record, uint16_t row, uint16_t column) {
    if (!record) throw CsException(XlError::WrongBaseFormulaRecord);
    const uint16_t n = record->RecordNumber();
    if (n != XlArray::kRecordNumber && n != XlTable::kRecordNumber && n != XlShrFmla::kRecordNumber)
        throw CsException(XlError::WrongBaseFormulaRecord);
    const Slot slot{record, column, row};
    if (m_firstFree == m_slots.size()) m_slots.push_back(slot);
    else m_slots[m_firstFree] = slot;
    while (m_firstFree < m_slots.size() && m_slots[m_firstFree].record) ++m_firstFree;
}

int32_t XlBaseFormulaTable::Find(uint16_t row, uint16_t column) const {
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].record && m_slots[i].row == row && m_slots[i].column == column) return int32_t(i);
    return -1;
}

XlRecord* XlBaseFormulaTable::Get(uint16_t row, uint16_t column) const {
    const int32_t i = Find(row, column);
    return i < 0 ? nullptr : m_slots[size_t(i)].record;
}

void XlBaseFormulaTable::Remove(uint16_t row, uint16_t column) {
    const int32_t i = Find(row, column);
    if (i < 0) return;
    delete m_slots[size_t(i)].record;
    m_slots[size_t(i)] = Slot{};
    if (uint32_t(i) < m_firstFree) m_firstFree = uint32_t(i);
}

void XlBaseFormulaTable::Clear() {
    for (Slot& s : m_slots) delete s.record;
    m_slots.clear();
    m_firstFree = 0;
}

void XlFormulaProcessor::Init(uint8_t version) {
    m_parser = std::make_unique<XlPtgParser>();
    m_parser->Init(version);
}

namespace {
bool Inside(const XlRef& r, uint16_t row, uint16_t column) {
    return r.firstRow <= row && row <= r.lastRow && r.firstColumn <= column && column <= r.lastColumn;
}
}  // namespace

void XlFormulaProcessor::Resolve(XlFormulaInfo* info, uint16_t row, uint16_t column) {
    if (!info || info->state != XlFormulaState::SharedOrArray || info->Bytes().Size() < 5) return;
    if (!m_parser) throw CsException(CsError::MissingObject);
    const uint8_t* bytes = info->Bytes().Bytes();
    if (bytes[0] != 0x01) {
        info->state = bytes[0] == 0x02 ? XlFormulaState::DataTable : XlFormulaState::Plain;
        return;
    }
    const uint16_t baseRow = uint16_t(bytes[1] | bytes[2] << 8);
    const uint16_t baseColumn = uint16_t(bytes[3] | bytes[4] << 8);

    if (!m_table) m_table = std::make_unique<XlBaseFormulaTable>();
    if (info->SharedFormula()) {
        XlShrFmla* r = info->TakeSharedFormula();
        try {
            m_table->Add(r, baseRow, baseColumn);
        } catch (...) {
            delete r;
            throw;
        }
    } else if (info->Array()) {
        XlArray* r = info->TakeArray();
        try {
            m_table->Add(r, baseRow, baseColumn);
        } catch (...) {
            delete r;
            throw;
        }
    }

    XlRecord* base = m_table->Get(baseRow, baseColumn);
    const XlFormulaBytes* source = nullptr;
    const XlRef* range = nullptr;
    if (auto* shared = dynamic_cast<XlShrFmla*>(base)) {
        source = &shared->formula;
        range = &shared->range;
    } else if (auto* array = dynamic_cast<XlArray*>(base)) {
        source = &array->formula;
        range = &array->range;
    }
    if (source && Inside(*range, row, column)) {
        const uint32_t size = source->Size();
        uint8_t* copy = new uint8_t[size ? size : 1];
        if (size) std::memcpy(copy, source->Bytes(), size);
        info->SetBytes(copy, size, source->TokenLength());
        if (row == range->lastRow && column == range->lastColumn) m_table->Remove(baseRow, baseColumn);
    }

    XlFormulaBytes& formula = info->Bytes();
    m_parser->SetFormula(formula.MutableBytes(), formula.TokenLength(), formula.Size());
    m_parser->rewrite = true;
    m_parser->baseRow = row;
    m_parser->baseColumn = column;
    try {
        while (XlPtg* token = m_parser->NextToken()) delete token;
    } catch (const CsException& e) {
        // A token cut off by the end of the bytes: what came before it is rewritten.
        if (e.code != XlError::EndOfStream) {
            m_parser->rewrite = false;
            throw;
        }
    }
    m_parser->rewrite = false;
    m_parser->SetFormula(nullptr, 0, 0);
}
