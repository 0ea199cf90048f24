// The LALR(1) driver of formula text: shift and reduce over the generated
// tables, calling the reader's action for each reduced rule. Both stacks are
// fixed arrays, so deep nesting ends the parse instead of growing memory.
#include "sheet/engine/FormulaGrammar.h"

#include <cmath>

namespace VRN::TL_Engine {
namespace {

#include "sheet/engine/FormulaGrammarTables.inc"

int TerminalColumn(int code) {
    for (int i = 0; i < kGrammarTerminals; ++i)
        if (kTerminalCodes[i] == code) return i;
    return -1;
}

// Rule 10: a number v naming row v, accepted when v - 1 is within 0.001 of an
// integer from 0 to 65535.
bool RowFromConstant(const FormulaTokenValue& v, int32_t& row) {
    double x = (v.m_nType == 1 ? v.m_dValue : 0.0) - 1.0;
    if (!std::isfinite(x)) return false;
    double r = std::round(x);  // halves away from zero
    if (r < 0 || r > 65535 || std::fabs(x - r) > 0.001) return false;
    row = static_cast<int32_t>(r);
    return true;
}

// Runs the action of a reduced rule; v points at the values of its symbols.
// Returns false when the rule's check fails.
bool RunAction(IXlFormulaParser& p, int slot, int ruleNumber, const FormulaTokenValue* v) {
    switch (slot) {
        case 2:
            if (ruleNumber == 3)
                p.AddCell(v[0].m_pSheet, v[2]);
            else
                p.AddCell(nullptr, v[0]);
            return true;
        case 3:
            switch (ruleNumber) {
                case 6: p.AddRange(v[0].m_pSheet, v[2], v[0].m_pSheet, v[4]); break;
                case 7: p.AddRange(v[0].m_pSheet, v[2], v[4].m_pSheet, v[6]); break;
                default: p.AddRange(nullptr, v[0], nullptr, v[2]); break;
            }
            return true;
        case 4: p.AddArea3d(v[0].m_pSheet, v[4], v[2].m_pSheet, v[6]); return true;
        case 5: p.AddConstant(v[0]); return true;
        case 6: p.Add(); return true;
        case 7: p.Subtract(); return true;
        case 8: p.Multiply(); return true;
        case 9: p.Divide(); return true;
        case 10: p.Negate(); return true;
        case 11: p.UnaryPlus(); return true;
        case 12: p.Parentheses(); return true;
        case 13: p.Percent(); return true;
        case 14: p.Power(); return true;
        case 15: p.BeginArguments(); return true;
        case 16: p.CountArgument(); return true;
        case 17: p.Concatenate(); return true;
        case 18: p.Equal(); return true;
        case 19: p.NotEqual(); return true;
        case 20: p.Greater(); return true;
        case 21: p.Less(); return true;
        case 22: p.GreaterOrEqual(); return true;
        case 23: p.LessOrEqual(); return true;
        case 24: p.Intersect(); return true;
        case 25: p.EndFunctionCall(v[0].m_nFunction); return true;
        case 26: p.AddLeadingEmptyArgument(); return true;
        case 27: p.MarkTrailingEmptyArgument(); return true;
        case 28: p.HoldRowReference(v[0]); return true;
        case 29: {
            int32_t row = 0;
            if (!RowFromConstant(v[0], row)) return false;
            p.HoldRowNumber(row);
            return true;
        }
        case 30: p.AddWholeRows(ruleNumber == 14 ? v[0].m_pSheet : nullptr); return true;
        case 31:
            if (ruleNumber == 12)
                p.AddWholeColumns(v[0].m_pSheet, v[2], v[4]);
            else
                p.AddWholeColumns(nullptr, v[0], v[2]);
            return true;
        default: return true;
    }
}

}  // namespace

int ParseFormulaText(IXlFormulaParser& parser) {
    short states[kFormulaParserStackSize];
    FormulaTokenValue values[kFormulaParserStackSize];
    int top = 0;  // index of the top entry
    states[0] = 0;

    FormulaTokenValue look;
    int column = TerminalColumn(parser.NextToken(look));
    for (;;) {
        if (column < 0) {
            parser.ParseError();
            return kParseSyntaxError;
        }
        const int action = kGrammarActions[states[top]][column];
        if (action == kAcceptAction) return kParseOk;
        if (action == 0) {
            parser.ParseError();
            return kParseSyntaxError;
        }
        if (action > 0) {
            if (top + 1 >= kFormulaParserStackSize - 1) return kParseStackFull;
            ++top;
            states[top] = static_cast<short>(action - 1);
            values[top] = look;
            look = FormulaTokenValue();
            column = TerminalColumn(parser.NextToken(look));
            continue;
        }
        const GrammarRule& rule = kGrammarRuleTable[-action - 1];
        const int first = top - rule.length + 1;
        FormulaTokenValue result = rule.length > 0 ? values[first] : FormulaTokenValue();
        if (rule.slot >= 0 && !RunAction(parser, rule.slot, rule.number, values + first)) {
            parser.ParseError();
            return kParseSyntaxError;
        }
        top -= rule.length;
        const int next = kGrammarGotos[states[top]][rule.lhs];
        if (next < 0) {
            parser.ParseError();
            return kParseSyntaxError;
        }
        if (top + 1 >= kFormulaParserStackSize - 1) return kParseStackFull;
        ++top;
        states[top] = static_cast<short>(next);
        values[top] = result;
    }
}

}  // namespace VRN::TL_Engine
