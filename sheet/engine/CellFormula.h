// A stored formula: the BIFF8 parsed-expression token bytes and the extra bytes
// some tokens carry (array constants, memory areas), as the file formats lay
// them out. The workbook's formula pool owns each one.
#pragma once

#include <cstdint>
#include <vector>

#include "base/core/CsString.h"
#include "sheet/engine/CellRef.h"

namespace VRN::TL_Engine {

class ISpreadSheet;
class BuiltInFunctionRegistry;
namespace FormulaEvaluation {
class TokenVisitor;
}

// Where a cell lies in the range of an array formula: its offset from the
// range's first cell (the anchor, which holds the formula the file gives the
// range) and the range's size. A range of 0 rows marks an ordinary formula.
struct TArrayFormulaPlace {
    uint32_t rowOffset = 0;
    uint32_t columnOffset = 0;
    uint32_t rows = 0;
    uint32_t columns = 0;
    bool operator==(const TArrayFormulaPlace&) const = default;
};

class TCellFormula {
public:
    TCellFormula() = default;
    TCellFormula(const std::vector<uint8_t>& tokens, const std::vector<uint8_t>& extra) : m_tokens(tokens), m_extra(extra) {}

    // Tokens are the first tokenLength bytes, extra the rest up to totalLength;
    // lengths that do not fit the bytes fail with 22541.
    void Assign(const uint8_t* bytes, uint32_t tokenLength, uint32_t totalLength);
    uint32_t GetTokenSize() const { return static_cast<uint32_t>(m_tokens.size()); }
    uint32_t GetTotalSize() const { return static_cast<uint32_t>(m_tokens.size() + m_extra.size()); }
    // Tokens then extra bytes; a capacity below the total size fails with 22541.
    void Serialize(uint8_t* buffer, uint32_t capacity) const;

    const std::vector<uint8_t>& Tokens() const { return m_tokens; }
    const std::vector<uint8_t>& Extra() const { return m_extra; }
    std::vector<uint8_t>& Tokens() { return m_tokens; }
    std::vector<uint8_t>& Extra() { return m_extra; }

    // Through the formula engine: the tokens handed to a visitor; "=" and the
    // formula's text placed at cell; its value evaluated for cell; a copy moved
    // from one cell to another; text parsed in place (22538 and the record
    // unchanged when it does not parse).
    void Visit(FormulaEvaluation::TokenVisitor& visitor, const BuiltInFunctionRegistry* registry) const;
    CsString* GetText(ISpreadSheet* sheet, const TCellRef& cell) const;
    void Evaluate(ISpreadSheet* sheet, const TCellRef& cell, TCellValue& out) const;
    TCellFormula* Moved(const TCellRef& from, const TCellRef& to, const BuiltInFunctionRegistry* registry) const;
    void Parse(const CsString& text, ISpreadSheet* sheet);

    // Cells of an array formula keep the value they were loaded with; only a
    // changed precedent evaluates them, to #VALUE!, as the engine has no array
    // evaluation of a whole range.
    void SetArrayPlace(const TArrayFormulaPlace& place) { m_array = place; }
    const TArrayFormulaPlace& ArrayPlace() const { return m_array; }
    bool IsArrayFormula() const { return m_array.rows > 0 && m_array.columns > 0; }
    bool IsArrayAnchor() const { return IsArrayFormula() && m_array.rowOffset == 0 && m_array.columnOffset == 0; }
    bool IsArrayMember() const { return IsArrayFormula() && !IsArrayAnchor(); }

    bool operator==(const TCellFormula& o) const {
        return m_tokens == o.m_tokens && m_extra == o.m_extra && m_array == o.m_array;
    }

private:
    std::vector<uint8_t> m_tokens;
    std::vector<uint8_t> m_extra;
    TArrayFormulaPlace m_array;
};

// Empties both buffers and makes the formula an ordinary one.
inline void ClearFormulaRecord(TCellFormula& f) {
    f.Tokens().clear();
    f.Extra().clear();
    f.SetArrayPlace(TArrayFormulaPlace());
}

}  // namespace VRN::TL_Engine
