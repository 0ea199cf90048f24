// Token bytes as each token writes them, visitor dispatch, copies and the mapping
// between error values, cell errors and the engine's value-error codes.
#include "sheet/formula/FormulaTokens.h"

#include <cstring>

#include "base/core/CsException.h"
#include "sheet/engine/SheetErrors.h"
#include "sheet/formula/FormulaLinks.h"
#include "sheet/formula/TokenVisitor.h"

namespace VRN::TL_Engine::FormulaEvaluation {
namespace {

void Put16(ByteVector& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(ByteVector& out, uint32_t v) {
    Put16(out, static_cast<uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<uint16_t>(v >> 16));
}
void PutCode(ByteVector& out, int32_t code) { out.push_back(static_cast<uint8_t>(code)); }

struct ErrorRow {
    uint8_t value;
    int32_t code;
    int32_t cellError;
};
const ErrorRow kErrors[] = {
    {kErrNull, SheetError::Null, 7},   {kErrDiv0, SheetError::DivZero, 1}, {kErrValue, SheetError::Value, 3},
    {kErrRef, SheetError::Ref, 5},     {kErrName, SheetError::Name, 4},    {kErrNum, SheetError::Num, 2},
    {kErrNA, SheetError::NotAvailable, 6}, {kErrEngine, SheetError::Generic, 0},
};

}  // namespace

int32_t ErrorValueToCode(uint8_t value) {
    for (const ErrorRow& r : kErrors)
        if (r.value == value) return r.code;
    return 0;
}

int32_t CodeToErrorValue(int32_t code) {
    if (code == SheetError::NotANumber) return kErrValue;
    for (const ErrorRow& r : kErrors)
        if (r.code == code) return r.value;
    return -1;
}

int32_t ErrorValueToCellError(uint8_t value, bool& known) {
    for (const ErrorRow& r : kErrors)
        if (r.value == value) {
            known = true;
            return r.cellError;
        }
    known = false;
    return 0;
}

uint8_t CellErrorToErrorValue(int32_t cellError, bool& known) {
    for (const ErrorRow& r : kErrors)
        if (r.cellError == cellError) {
            known = true;
            return r.value;
        }
    known = false;
    return kErrEngine;
}

uint8_t ThrowTokenError(const tErr& error) {
    int32_t code = ErrorValueToCode(error.m_value);
    if (code != 0) throw CsException(code);
    return error.m_value;
}

tErr* MakeErrorToken(int32_t code) {
    int32_t value = CodeToErrorValue(code);
    if (value < 0) throw CsException(code);
    return new tErr(static_cast<uint8_t>(value));
}

// ---- visitor dispatch ------------------------------------------------------

#define LM_ACCEPT(T) \
    void T::Accept(TokenVisitor& visitor) const { visitor.Visit(*this); }
LM_ACCEPT(tAdd) LM_ACCEPT(tSub) LM_ACCEPT(tMul) LM_ACCEPT(tDiv) LM_ACCEPT(tPower) LM_ACCEPT(tConcat)
LM_ACCEPT(tLT) LM_ACCEPT(tLE) LM_ACCEPT(tEQ) LM_ACCEPT(tGE) LM_ACCEPT(tGT) LM_ACCEPT(tNE) LM_ACCEPT(tIsect)
LM_ACCEPT(tList) LM_ACCEPT(tRange) LM_ACCEPT(tUplus) LM_ACCEPT(tUminus) LM_ACCEPT(tPercent) LM_ACCEPT(tParen)
LM_ACCEPT(tExp) LM_ACCEPT(tTbl) LM_ACCEPT(tExtended) LM_ACCEPT(tAttrVolatile) LM_ACCEPT(tAttrIf)
LM_ACCEPT(tAttrSkip) LM_ACCEPT(tAttrSum) LM_ACCEPT(tAttrAssign) LM_ACCEPT(tAttrSpace)
LM_ACCEPT(tAttrSpaceVolatile) LM_ACCEPT(tAttrChoose) LM_ACCEPT(tFunc) LM_ACCEPT(tFuncVar) LM_ACCEPT(tFuncCE)
LM_ACCEPT(tName) LM_ACCEPT(tNameX) LM_ACCEPT(tMemErr) LM_ACCEPT(tMemNoMem) LM_ACCEPT(tMemArea)
LM_ACCEPT(tMemFunc) LM_ACCEPT(tMemAreaN) LM_ACCEPT(tMemNoMemN) LM_ACCEPT(tRefErr) LM_ACCEPT(tAreaErr)
LM_ACCEPT(tRefErr3d) LM_ACCEPT(tAreaErr3d) LM_ACCEPT(tRefN) LM_ACCEPT(tAreaN) LM_ACCEPT(tMissArg)
LM_ACCEPT(tStr) LM_ACCEPT(tErr) LM_ACCEPT(tBool) LM_ACCEPT(tInt) LM_ACCEPT(tNum) LM_ACCEPT(tRef)
LM_ACCEPT(tArea) LM_ACCEPT(tRef3d) LM_ACCEPT(tArea3d) LM_ACCEPT(tRefList) LM_ACCEPT(tArray)
#undef LM_ACCEPT

#define LM_ACCEPT_OPERAND(T) \
    void T::AcceptOperand(OperandVisitor& visitor) const { visitor.Visit(*this); }
LM_ACCEPT_OPERAND(tMissArg) LM_ACCEPT_OPERAND(tStr) LM_ACCEPT_OPERAND(tErr) LM_ACCEPT_OPERAND(tBool)
LM_ACCEPT_OPERAND(tInt) LM_ACCEPT_OPERAND(tNum) LM_ACCEPT_OPERAND(tArray) LM_ACCEPT_OPERAND(tRef)
LM_ACCEPT_OPERAND(tArea) LM_ACCEPT_OPERAND(tRef3d) LM_ACCEPT_OPERAND(tArea3d) LM_ACCEPT_OPERAND(tRefList)
#undef LM_ACCEPT_OPERAND

// ---- bytes -----------------------------------------------------------------

template <uint8_t Code>
void CellPositionToken<Code>::Serialize(ByteVector& tokens, ByteVector&) const {
    tokens.push_back(Code);
    Put16(tokens, m_row);
    Put16(tokens, m_col);
}
template class CellPositionToken<0x01>;
template class CellPositionToken<0x02>;

uint32_t tExtended::PayloadLength(uint8_t sub) {
    switch (sub) {
        case 1: case 2: case 3: case 6: case 7: case 12: case 13: case 14: case 15: case 16: case 29: return 4;
        case 10: case 11: return 13;
        default: return 0;
    }
}

void tExtended::Serialize(ByteVector& tokens, ByteVector&) const {
    tokens.push_back(0x18);
    tokens.push_back(m_sub);
    tokens.insert(tokens.end(), m_payload.begin(), m_payload.end());
}

void AttrWordToken::Serialize(ByteVector& tokens, ByteVector&) const {
    tokens.push_back(0x19);
    tokens.push_back(static_cast<uint8_t>(m_nAttrType));
    Put16(tokens, m_data);
}

void tAttrChoose::Serialize(ByteVector& tokens, ByteVector&) const {
    tokens.push_back(0x19);
    tokens.push_back(kType);
    Put16(tokens, static_cast<uint16_t>(m_offsets.size()));
    for (uint16_t o : m_offsets) Put16(tokens, o);
    Put16(tokens, m_past);
}

void tFunc::Serialize(ByteVector& tokens, ByteVector&) const {
    PutCode(tokens, m_code);
    Put16(tokens, m_index);
}

void tFuncVar::Serialize(ByteVector& tokens, ByteVector&) const {
    PutCode(tokens, m_code);
    tokens.push_back(static_cast<uint8_t>(m_argCount & 0x7F));
    Put16(tokens, static_cast<uint16_t>(m_index & 0x7FFF));
}

void tFuncCE::Serialize(ByteVector& tokens, ByteVector&) const {
    PutCode(tokens, m_code);
    tokens.push_back(m_bytes[0]);
    tokens.push_back(m_bytes[1]);
}

void tName::Serialize(ByteVector& tokens, ByteVector&) const {
    PutCode(tokens, m_code);
    Put16(tokens, m_index);
    Put16(tokens, m_reserved);
}

void tNameX::Serialize(ByteVector& tokens, ByteVector&) const {
    PutCode(tokens, m_code);
    Put16(tokens, m_xti);
    Put16(tokens, m_index);
    Put16(tokens, m_reserved);
}

template <uint8_t Code>
void MemToken<Code>::Serialize(ByteVector& tokens, ByteVector&) const {
    PutCode(tokens, m_code);
    Put32(tokens, m_reserved);
    Put16(tokens, m_length);
}
template class MemToken<0x26>;
template class MemToken<0x27>;
template class MemToken<0x28>;

void tMemArea::Serialize(ByteVector& tokens, ByteVector& extra) const {
    MemToken<0x26>::Serialize(tokens, extra);
    Put16(extra, static_cast<uint16_t>(m_rects.size() / 8));
    extra.insert(extra.end(), m_rects.begin(), m_rects.end());
}

template <uint8_t Code>
void ShortMemToken<Code>::Serialize(ByteVector& tokens, ByteVector&) const {
    PutCode(tokens, m_code);
    Put16(tokens, m_length);
}
template class ShortMemToken<0x29>;
template class ShortMemToken<0x2E>;
template class ShortMemToken<0x2F>;

void tRefErr::Serialize(ByteVector& tokens, ByteVector&) const {
    PutCode(tokens, m_code);
    tokens.insert(tokens.end(), m_reserved, m_reserved + 4);
}
void tAreaErr::Serialize(ByteVector& tokens, ByteVector&) const {
    PutCode(tokens, m_code);
    tokens.insert(tokens.end(), m_reserved, m_reserved + 8);
}
void tRefErr3d::Serialize(ByteVector& tokens, ByteVector&) const {
    PutCode(tokens, m_code);
    Put16(tokens, m_xti);
    tokens.insert(tokens.end(), m_reserved, m_reserved + 4);
}
void tAreaErr3d::Serialize(ByteVector& tokens, ByteVector&) const {
    PutCode(tokens, m_code);
    Put16(tokens, m_xti);
    tokens.insert(tokens.end(), m_reserved, m_reserved + 8);
}

void tRefN::Serialize(ByteVector& tokens, ByteVector&) const {
    PutCode(tokens, m_code);
    Put16(tokens, m_row);
    Put16(tokens, m_col);
}
void tAreaN::Serialize(ByteVector& tokens, ByteVector&) const {
    PutCode(tokens, m_code);
    Put16(tokens, m_firstRow);
    Put16(tokens, m_lastRow);
    Put16(tokens, m_firstCol);
    Put16(tokens, m_lastCol);
}

void tMissArg::SerializeAsArrayElement(ByteVector& out) const { out.insert(out.end(), 9, 0); }

tStr::tStr(const CsString& text) : m_text(text) {
    if (m_text.GetLength() > kMaxTextResultLength) m_text.SetLength(kMaxTextResultLength);
}

void tStr::Serialize(ByteVector& tokens, ByteVector&) const {
    uint32_t n = m_text.GetLength();
    if (n > kMaxTokenStringLength) throw CsException(SheetError::BadIndex);
    tokens.push_back(kCode);
    tokens.push_back(static_cast<uint8_t>(n));
    tokens.push_back(0x01);
    for (uint32_t i = 0; i < n; ++i) Put16(tokens, static_cast<uint16_t>(m_text.At(i)));
}

void tStr::SerializeAsArrayElement(ByteVector& out) const {
    uint32_t n = m_text.GetLength();
    if (n > 0xFFFF) n = 0xFFFF;
    out.push_back(0x02);
    Put16(out, static_cast<uint16_t>(n));
    out.push_back(0x01);
    for (uint32_t i = 0; i < n; ++i) Put16(out, static_cast<uint16_t>(m_text.At(i)));
}

void tErr::SerializeAsArrayElement(ByteVector& out) const {
    out.push_back(0x10);
    out.push_back(m_value);
    out.insert(out.end(), 7, 0);
}

void tBool::SerializeAsArrayElement(ByteVector& out) const {
    out.push_back(0x04);
    out.push_back(m_value ? 1 : 0);
    out.insert(out.end(), 7, 0);
}

void tInt::Serialize(ByteVector& tokens, ByteVector&) const {
    tokens.push_back(kCode);
    Put16(tokens, m_value);
}

namespace {
void PutDouble(ByteVector& out, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}
}  // namespace

void tNum::Serialize(ByteVector& tokens, ByteVector&) const {
    tokens.push_back(kCode);
    PutDouble(tokens, m_value);
}

void tNum::SerializeAsArrayElement(ByteVector& out) const {
    out.push_back(0x01);
    PutDouble(out, m_value);
}

void tRef::Serialize(ByteVector& tokens, ByteVector&) const {
    PutCode(tokens, m_code);
    Put16(tokens, m_row);
    Put16(tokens, m_col);
}

void tArea::Serialize(ByteVector& tokens, ByteVector&) const {
    PutCode(tokens, m_code);
    Put16(tokens, m_first.m_row);
    Put16(tokens, m_last.m_row);
    Put16(tokens, m_first.m_col);
    Put16(tokens, m_last.m_col);
}

void tRef3d::Serialize(ByteVector& tokens, ByteVector&) const {
    PutCode(tokens, m_code);
    Put16(tokens, m_xti);
    Put16(tokens, m_row);
    Put16(tokens, m_col);
}

void tArea3d::Serialize(ByteVector& tokens, ByteVector&) const {
    PutCode(tokens, m_code);
    Put16(tokens, m_xti);
    Put16(tokens, m_first.m_row);
    Put16(tokens, m_last.m_row);
    Put16(tokens, m_first.m_col);
    Put16(tokens, m_last.m_col);
}

void tRefList::Serialize(ByteVector&, ByteVector&) const { throw CsException(SheetError::BadIndex); }
uint32_t tRefList::GetSize() const { throw CsException(SheetError::BadIndex); }

tRefList::tRefList(const tRefList& other) : ReferenceToken3d(other) {
    for (const auto& m : other.m_members) m_members.emplace_back(m->Clone3d());
}

tRefList::tRefList(const tRefList& a, const tRefList& b) {
    for (const auto& m : a.m_members) m_members.emplace_back(m->Clone3d());
    for (const auto& m : b.m_members) m_members.emplace_back(m->Clone3d());
}

uint16_t tRefList::GetXti() const { return m_members.empty() ? 0 : m_members.front()->GetXti(); }

void tArray::Serialize(ByteVector& tokens, ByteVector& extra) const {
    if (m_cols < 1 || m_cols > 256 || m_rows < 1 || m_rows > 65536) throw CsException(SheetError::BadIndex);
    tokens.push_back(kCode);
    tokens.insert(tokens.end(), 7, 0);
    extra.push_back(static_cast<uint8_t>(m_cols - 1));
    Put16(extra, static_cast<uint16_t>(m_rows - 1));
    extra.insert(extra.end(), m_elements.begin(), m_elements.end());
}

void tArray::SerializeAsArrayElement(ByteVector& out) const {
    out.insert(out.end(), m_elements.begin(), m_elements.end());
}

}  // namespace VRN::TL_Engine::FormulaEvaluation
