// Array constants: decoding their stored element bytes one element at a time, and
// the array operations built on that (access, iteration, reshaping, transforms).
#pragma once

#include <cstddef>
#include <memory>

#include "sheet/formula/TokenVisitor.h"

namespace VRN::TL_Engine::FormulaEvaluation {

// Moves pos past one element; 22541 when it runs past the end.
void SkipArrayElementAt(const uint8_t* data, size_t size, size_t& pos);
// Decodes one element at pos (null for an unknown type byte); CameFromArray is set.
std::unique_ptr<ConstantOperandToken> DecodeArrayElementAt(const uint8_t* data, size_t size, size_t& pos);

// The decoder family over an element vector.
void ReadArrayElement(const ByteVector& bytes, size_t& pos, std::unique_ptr<ConstantOperandToken>& holder,
                      bool decode);
void TransformArrayElement(const ByteVector& bytes, size_t& pos, tArray::TransformFunctor& functor,
                           std::vector<std::unique_ptr<ConstantOperandToken>>& results);
void CopyArrayElement(const ByteVector& bytes, size_t& pos, ByteVector& out);
void SkipArrayElement(const ByteVector& bytes, size_t& pos);
void VisitArrayElement(const ByteVector& bytes, size_t& pos, OperandVisitor& visitor);

// Builds an array from owned tokens (rows = count / columns).
tArray* MakeArray(const std::vector<std::unique_ptr<ConstantOperandToken>>& tokens, int32_t columns);

}  // namespace VRN::TL_Engine::FormulaEvaluation
