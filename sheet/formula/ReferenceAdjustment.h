// Rewriting stored formulas when rows or columns are inserted or deleted, and
// re-basing a formula written for one cell onto another. References that fall
// off the grid become the error reference of the same size, and every jump
// distance of IF and CHOOSE is recomputed whenever token lengths change.
#pragma once

#include <memory>
#include <vector>

#include "sheet/engine/CellFormula.h"
#include "sheet/formula/TokenVisitor.h"

namespace VRN::TL_Engine {
class BuiltInFunctionRegistry;
}

namespace VRN::TL_Engine::FormulaEvaluation {

// Every visit forwards to one common action.
class CommonActionTokenVisitor : public TokenVisitor {
public:
#define LM_VISIT_SLOT(T) \
    void Visit(const T& token) override { CommonAction(token); }
    LM_FORMULA_ALL_TOKENS(LM_VISIT_SLOT)
#undef LM_VISIT_SLOT
    virtual void CommonAction(const FormulaToken&) {}
};

// Collects one output (or none) per token read and writes the result with the
// jump distances of the attribute tokens fitted to the new token lengths.
class RewritingVisitor : public CommonActionTokenVisitor {
public:
    using CommonActionTokenVisitor::Visit;
    void CommonAction(const FormulaToken& token) override;
    void Visit(const tMemArea& token) override;
    void Visit(const tRefList& token) override;

    bool Changed() const { return m_changed; }
    void Write(ByteVector& tokens, ByteVector& extra) const;

protected:
    void Keep(const FormulaToken& in);
    void Replace(const FormulaToken& in, FormulaToken* out);
    void Drop(const FormulaToken& in);
    bool m_changed = false;

private:
    struct Entry {
        uint32_t inSize;
        std::unique_ptr<FormulaToken> out;
    };
    std::vector<Entry> m_entries;
};

// Moves relative references by (rows, columns).
class MoveFormulaVisitor : public RewritingVisitor {
public:
    MoveFormulaVisitor(int32_t rows, int32_t columns) : m_rows(rows), m_columns(columns) {}
    using RewritingVisitor::Visit;
    void Visit(const tRef& token) override;
    void Visit(const tArea& token) override;
    void Visit(const tRef3d& token) override;
    void Visit(const tArea3d& token) override;

private:
    int32_t m_rows;
    int32_t m_columns;
};

// Shifts references to the edited sheet after rows or columns were inserted or deleted.
class ShiftBase : public RewritingVisitor {
public:
    // formulaSheet is the sheet the formula belongs to, which its plain references
    // mean; null when that is the edited sheet.
    ShiftBase(bool rows, bool deletion, int32_t first, int32_t count, ISpreadSheet* sheet,
              ISpreadSheet* formulaSheet = nullptr)
        : m_rows(rows), m_deletion(deletion), m_first(first), m_count(count), m_pSheet(sheet),
          m_pFormulaSheet(formulaSheet) {}
    using RewritingVisitor::Visit;
    void Visit(const tRef& token) override;
    void Visit(const tArea& token) override;
    void Visit(const tRef3d& token) override;
    void Visit(const tArea3d& token) override;

private:
    bool OnEditedSheet(uint16_t xti) const;
    bool FormulaOnEditedSheet() const { return !m_pFormulaSheet || m_pFormulaSheet == m_pSheet; }
    // The shifted reference, or null when it stays; error set when it falls off.
    template <class Area>
    FormulaToken* ShiftArea(const Area& a, bool& unchanged);
    template <class Ref>
    FormulaToken* ShiftRef(const Ref& r, bool& unchanged);

    bool m_rows;
    bool m_deletion;
    int32_t m_first;
    int32_t m_count;
    ISpreadSheet* m_pSheet;
    ISpreadSheet* m_pFormulaSheet;
};

class ShiftRowReferences : public ShiftBase {
public:
    ShiftRowReferences(int32_t first, int32_t count, ISpreadSheet* sheet) : ShiftBase(true, false, first, count, sheet) {}
};
class ShiftColumnReferences : public ShiftBase {
public:
    ShiftColumnReferences(int32_t first, int32_t count, ISpreadSheet* sheet) : ShiftBase(false, false, first, count, sheet) {}
};
class ShiftRowReferencesAfterDelete : public ShiftBase {
public:
    ShiftRowReferencesAfterDelete(int32_t first, int32_t count, ISpreadSheet* sheet)
        : ShiftBase(true, true, first, count, sheet) {}
};
class ShiftColumnReferencesAfterDelete : public ShiftBase {
public:
    ShiftColumnReferencesAfterDelete(int32_t first, int32_t count, ISpreadSheet* sheet)
        : ShiftBase(false, true, first, count, sheet) {}
};

// The error token of the same size and class for a reference token.
FormulaToken* SameSizeErrorReference(const FormulaToken& reference);

}  // namespace VRN::TL_Engine::FormulaEvaluation

namespace VRN::TL_Engine {

// A new formula moved by destination minus source (relative references only).
TCellFormula* RebaseFormula(const TCellFormula& formula, const TCellRef& source, const TCellRef& destination,
                            const BuiltInFunctionRegistry* registry);
// Runs a shift visitor over the cell's formula; on a change adds the new formula to
// the pool, stores its index in the cell and answers 1, else 0.
int AdjustCellFormula(TCellData& cell, ISpreadSheet& sheet, FormulaEvaluation::ShiftBase& visitor);

}  // namespace VRN::TL_Engine
