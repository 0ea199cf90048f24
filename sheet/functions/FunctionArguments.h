// How worksheet-function bodies read their arguments: references resolved to the
// values of their cells, numbers read under the five argument rule sets, walks
// over ranges and arrays for the aggregates, and the conversion of the engine's
// value-error codes into error results.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/core/CsException.h"
#include "sheet/engine/CellRef.h"
#include "sheet/formula/EvaluationContext.h"
#include "sheet/formula/TokenVisitor.h"
#include "sheet/functions/BuiltInFunction.h"

namespace VRN::TL_Engine::FormulaEvaluation {

using TokenPtr = std::unique_ptr<OperandToken>;

// A value token for a cell value: empty cells become tMissArg; the origin flag
// is set on every kind but errors. Null for a type or error index it does not know.
OperandToken* MakeTokenFromCellValue(const TCellValue& value, ISpreadSheet* sheet, bool fromCell);
// The value of the cell (row, column) of the context's sheet, flagged as from a cell.
OperandToken* EvaluateCell(int32_t row, int32_t column, EvaluationContext& context);
// A single-cell area gives its cell; else the cell where the area meets the
// formula's row or column, or #VALUE! when there is none.
OperandToken* EvaluateArea(const tArea& area, EvaluationContext& context);
// The cell at the area's top-left corner moved down and right by the offsets;
// #N/A when that lies outside the area; a single-cell area gives its cell
// whatever the offsets.
OperandToken* EvaluateAreaElement(const tArea& area, int32_t rowOffset, int32_t columnOffset,
                                  EvaluationContext& context);
// Whether the area (corners in order) meets the cell's row in one column or its
// column in one row, without containing the cell; the meeting cell in out.
bool IntersectWithCell(const TCellRef& cell, const tArea& area, TCellRef& out);

// The one sheet a 3-D reference's XTI index names; null with error #REF! when
// the sheets do not resolve, #VALUE! when they are several.
ISpreadSheet* SingleSheetOf(uint16_t xti, EvaluationContext& context, uint8_t& error);

// The number of sheets a 3-D reference's XTI index spans, whichever way round
// its sheets are given; 0 when they do not resolve.
int32_t SheetCount3d(uint16_t xti, EvaluationContext& context);

// Marks a value token as taken from a cell or from an array constant.
void SetValueOrigin(OperandToken& token, bool fromCell, bool fromArray);
bool CameFromCell(const OperandToken& token);
bool CameFromArray(const OperandToken& token);

// Resolves the four reference kinds to a value token and visits that instead;
// a reference list visits nothing unless a subclass says otherwise.
class AutoResolveRefsVisitor : public OperandVisitor {
public:
    explicit AutoResolveRefsVisitor(EvaluationContext& context) : m_context(context) {}
    void Visit(const tRef& token) override;
    void Visit(const tArea& token) override;
    void Visit(const tRef3d& token) override;
    void Visit(const tArea3d& token) override;
    void Visit(const tRefList&) override {}
    using OperandVisitor::Visit;

protected:
    EvaluationContext& m_context;
};

// Walks arrays element by element and areas cell by cell (row by row), asking
// ShouldContinue before each row and each cell; a reference list member by member.
class AccumulatorVisitor : public AutoResolveRefsVisitor {
public:
    using AutoResolveRefsVisitor::AutoResolveRefsVisitor;
    void Visit(const tArray& token) override;
    void Visit(const tRef& token) override;
    void Visit(const tArea& token) override;
    void Visit(const tRef3d& token) override;
    void Visit(const tArea3d& token) override;
    void Visit(const tRefList& token) override;
    using OperandVisitor::Visit;
    virtual bool ShouldContinue() const = 0;
    virtual OperandToken* Result() = 0;
};

// Number reading rule sets: what a left-out argument, an empty cell, and a
// boolean or text taken from a cell give.
struct NumberRules {
    bool missingIsDefault;
    bool emptyCellIsDefault;
    bool convertCellBool;
    bool convertCellText;
};
constexpr NumberRules kRulesA{true, true, true, true};
constexpr NumberRules kRulesB{true, true, true, false};
constexpr NumberRules kRulesC{true, false, true, false};
constexpr NumberRules kRulesD{true, false, false, false};
constexpr NumberRules kRulesE{false, false, true, true};

// The number an argument reads as under the rules, 0 when it gives none. Text
// that is not a number throws 22529, an error value its own code.
double ToNumber(const OperandToken& token, EvaluationContext& context, double defaultValue, const NumberRules& rules);
inline double ToNumberA(const OperandToken& t, EvaluationContext& c, double d = 0) { return ToNumber(t, c, d, kRulesA); }
inline double ToNumberB(const OperandToken& t, EvaluationContext& c, double d = 0) { return ToNumber(t, c, d, kRulesB); }
inline double ToNumberC(const OperandToken& t, EvaluationContext& c, double d = 0) { return ToNumber(t, c, d, kRulesC); }
inline double ToNumberD(const OperandToken& t, EvaluationContext& c, double d = 0) { return ToNumber(t, c, d, kRulesD); }
inline double ToNumberE(const OperandToken& t, EvaluationContext& c, double d = 0) { return ToNumber(t, c, d, kRulesE); }

// A condition read as a boolean: a missing argument or empty cell gives the
// default, a number is true when not 0, text throws 22532.
bool ToBoolean(const OperandToken& token, EvaluationContext& context, bool defaultValue);

// True for a left-out argument or an empty cell, references resolved.
bool IsBlankArgument(const OperandToken& token, EvaluationContext& context);
// False only for a text value, references resolved (an array by its first element).
bool IsNonTextArgument(const OperandToken& token, EvaluationContext& context);
// True only for the boolean TRUE, written or in the one cell a reference names;
// areas and arrays read as false.
bool ReadLogicalValue(const OperandToken& token, EvaluationContext& context);

// A visitor's result or error slot: storing a token deletes the one held unless
// it is the same object; the slot deletes what it holds when it goes.
void ReplaceOwnedToken(std::unique_ptr<OperandToken>& slot, OperandToken* token);

// The whole text as one number in the current locale ("" reads as 0).
bool TextToNumber(const CsString& text, double& out);
// What a text's punctuation says before it is read: whether it may be a plain
// number (at most one ".", no ":" and no "/") and whether it has at most one ".".
struct NumericLook {
    bool plainNumber;
    bool atMostOneDot;
};
NumericLook TextLooksNumeric(const CsString& text);

// Argument i, or null past the end.
inline const OperandToken* ArgAt(OperandToken* const* begin, OperandToken* const* end, size_t i) {
    return begin + i < end ? begin[i] : nullptr;
}

// Gathers the numbers of its arguments, in order, into one list; the first
// error (or literal text that is not a number) is kept and ends the walk.
struct CollectOptions {
    bool literalValues = true;   // literal texts read as numbers, literal booleans as 1 or 0
    bool cellLogicals = false;   // booleans from cells count 1 or 0
    bool arrayLogicals = false;  // booleans of array constants count 1 or 0
    bool missingAsZero = false;  // a left-out argument counts as 0
};

class CollectingAccumulator : public AccumulatorVisitor {
public:
    CollectingAccumulator(EvaluationContext& context, const CollectOptions& options)
        : AccumulatorVisitor(context), m_options(options) {}
    using AccumulatorVisitor::Visit;
    void Visit(const tMissArg& t) override;
    void Visit(const tStr& t) override;
    void Visit(const tErr& t) override;
    void Visit(const tBool& t) override;
    void Visit(const tInt& t) override { m_values.push_back(t.m_value); }
    void Visit(const tNum& t) override;
    bool ShouldContinue() const override { return !m_error; }
    // A copy of the error met, or null.
    OperandToken* Result() override { return m_error ? m_error->Clone() : nullptr; }
    const OperandToken* Error() const { return m_error.get(); }
    std::vector<double>& Values() { return m_values; }
    // Lets each argument accept the collector while it wants more.
    void CollectAll(OperandToken* const* begin, OperandToken* const* end);

private:
    CollectOptions m_options;
    std::vector<double> m_values;
    std::unique_ptr<OperandToken> m_error;
};

// An argument as text: numbers in the formula number form, booleans as the
// workbook's TRUE and FALSE words, an array by its first element, a left-out
// argument as empty text; an error value throws its code.
CsString ToText(const OperandToken& token, EvaluationContext& context);
// The value an argument stands for: a reference's cell value (3-D references
// resolved through the workbook's sheets, #REF! when they do not resolve), a
// reference list #VALUE!, any other argument a copy of itself.
std::unique_ptr<OperandToken> ResolvedValue(const OperandToken& token, EvaluationContext& context);
// The class of operand a token is, by the visit it takes.
enum class OperandForm { kMissing, kText, kError, kBoolean, kInteger, kNumber, kArray, kRef, kArea, kRef3d, kArea3d, kRefList };
OperandForm FormOf(const OperandToken& token);
// Whether the argument is a 3-D reference (or a list of references).
bool IsThreeDimensional(const OperandToken& token);
// Whether the argument is any reference: a cell, an area, 3-D or a list.
bool IsReferenceOperand(const OperandToken& token);

// A new text result, cut to 32767 units.
OperandToken* TextResult(const CsString& text);

// The workbook's date system (1900 without a workbook).
int32_t DateSystemOf(const EvaluationContext& context);

// A number result; a result that is not finite becomes #NUM!.
OperandToken* NumberResult(double value);
// Runs body; the value-error codes 22529-22537 it throws become error results.
template <class Body>
OperandToken* GuardErrors(Body body) {
    try {
        return body();
    } catch (const CsException& e) {
        if (e.code >= 22529 && e.code <= 22537) return MakeErrorToken(e.code);
        throw;
    }
}

}  // namespace VRN::TL_Engine::FormulaEvaluation
