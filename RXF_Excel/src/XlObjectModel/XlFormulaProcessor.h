// Shared, array and table formulas resolved per cell: the base-formula table keeps
// SHRFMLA, ARRAY and TABLE records by their base cell, and the processor gives each
// cell of a shared or array range its own copy of the formula, its relative
// references made absolute for that cell by the token parser.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlFormulaRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlPtgParser.h"

class XlBaseFormulaTable {
public:
    XlBaseFormulaTable() = default;
    XlBaseFormulaTable(const XlBaseFormulaTable&) = delete;
    XlBaseFormulaTable& operator=(const XlBaseFormulaTable&) = delete;
    ~XlBaseFormulaTable() { Clear(); }

    // Takes ownership of a SHRFMLA, ARRAY or TABLE record; anything else (or null):
    // CsException 8000. It fills the lowest empty slot.
    void Add(XlRecord* record, uint16_t row, uint16_t column);
    // Slot of the record under (row, column), the lowest when several; -1 for none.
    int32_t Find(uint16_t row, uint16_t column) const;
    XlRecord* Get(uint16_t row, uint16_t column) const;
    void Remove(uint16_t row, uint16_t column);
    void Clear();

    uint32_t SlotCount() const { return uint32_t(m_slots.size()); }
    // Slots that hold a record.
    uint32_t HeldCount() const {
        uint32_t n = 0;
        for (const Slot& s : m_slots) n += s.record ? 1 : 0;
        return n;
    }
    uint32_t FirstFree() const { return m_firstFree; }

private:
    struct Slot {
        XlRecord* record = nullptr;  // owned; null for an empty slot
        uint16_t column = 0;
        uint16_t row = 0;
    };
    std::vector<Slot> m_slots;
    uint32_t m_firstFree = 0;
};

class XlFormulaProcessor {
public:
    XlFormulaProcessor() = default;
    XlFormulaProcessor(const XlFormulaProcessor&) = delete;
    XlFormulaProcessor& operator=(const XlFormulaProcessor&) = delete;

    // Must come before Resolve.
    void Init(uint8_t version);
    // For a formula that starts with an exp token: the base record it names is
    // taken into the table (from the info when it carries one), the info gets a
    // copy of that record's formula when the cell lies in the record's range, and
    // the copy's relative references are made absolute for (row, column). A
    // formula starting with a tbl token gets state 2; others state 0. Tokens the
    // parser cannot read, or that run past the bytes, end the rewriting quietly.
    void Resolve(XlFormulaInfo* info, uint16_t row, uint16_t column);

    XlBaseFormulaTable* Table() const { return m_table.get(); }

private:
    std::unique_ptr<XlPtgParser> m_parser;
    std::unique_ptr<XlBaseFormulaTable> m_table;
};
