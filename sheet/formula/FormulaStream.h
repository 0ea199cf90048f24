// Reading a stored formula's parsed-expression bytes into tokens, each handed to
// a visitor as soon as it is read, and writing token lists back to bytes.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "base/core/CsString.h"
#include "sheet/formula/TokenVisitor.h"

namespace VRN::TL_Engine {
class BuiltInFunctionRegistry;
class TCellFormula;
}

namespace VRN::TL_Engine::FormulaEvaluation {

// Reads the whole record; each token is built, visited and destroyed. A
// malformed stream (unknown code, data past the end) fails with 22541 after the
// visitor has seen the tokens before it. Function tokens are bound to the
// registry's functions; a function without an implementation is kept as it is
// and only fails when it is evaluated.
void ReadFormulaTokens(const ByteVector& tokens, const ByteVector& extra, TokenVisitor& visitor,
                       const BuiltInFunctionRegistry* registry);
void ReadFormulaTokens(const TCellFormula& formula, TokenVisitor& visitor, const BuiltInFunctionRegistry* registry);

// A counted string at pos: two-byte count for array elements, one byte for tStr.
// With decode false the string is only skipped. 22541 when it runs past the end.
void ReadFormulaString(const uint8_t* data, size_t size, size_t& pos, bool wideCount, bool decode, CsString& out);

// Collects owned copies of every token of a record (for rewriting visitors and tests).
class TokenListBuilder;
std::vector<std::unique_ptr<FormulaToken>> ReadTokenList(const ByteVector& tokens, const ByteVector& extra,
                                                         const BuiltInFunctionRegistry* registry);
// Serialises tokens, in order, into empty vectors.
void WriteTokenList(const std::vector<std::unique_ptr<FormulaToken>>& list, ByteVector& tokens, ByteVector& extra);

// A new heap copy of any token.
FormulaToken* CloneToken(const FormulaToken& token);

}  // namespace VRN::TL_Engine::FormulaEvaluation
