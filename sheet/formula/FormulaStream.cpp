// The parsed-expression reader: one pass over the token bytes and, for array
// constants and memory areas, the extra bytes. Every read is checked against
// what remains, so a truncated or corrupt record fails with 22541 and never
// reads past its vectors.
#include "sheet/formula/FormulaStream.h"

#include <cstring>

#include "base/core/CsException.h"
#include "sheet/engine/CellFormula.h"
#include "sheet/engine/SheetErrors.h"
#include "sheet/formula/FormulaArray.h"
#include "sheet/formula/FormulaFunctionTable.h"
#include "sheet/functions/BuiltInFunction.h"

namespace VRN::TL_Engine::FormulaEvaluation {
namespace {

[[noreturn]] void Malformed() { throw CsException(SheetError::BadIndex); }

class Cursor {
public:
    Cursor(const ByteVector& v) : m_data(v.data()), m_size(v.size()) {}
    bool AtEnd() const { return m_pos >= m_size; }
    void Need(size_t n) const {
        if (n > m_size - m_pos) Malformed();
    }
    uint8_t U8() {
        Need(1);
        return m_data[m_pos++];
    }
    uint16_t U16() {
        Need(2);
        uint16_t v = static_cast<uint16_t>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
        m_pos += 2;
        return v;
    }
    uint32_t U32() {
        uint32_t lo = U16();
        return lo | (static_cast<uint32_t>(U16()) << 16);
    }
    double F64() {
        Need(8);
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(m_data[m_pos + i]) << (8 * i);
        m_pos += 8;
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    void Bytes(uint8_t* out, size_t n) {
        Need(n);
        std::memcpy(out, m_data + m_pos, n);
        m_pos += n;
    }
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

BuiltInFunction* Bind(const BuiltInFunctionRegistry* registry, uint16_t index) {
    return registry ? registry->Lookup(index) : nullptr;
}

// Argument count of a fixed-count function token.
int32_t FixedArgCount(BuiltInFunction* fn, uint16_t index) {
    if (fn && fn->IsSupported()) return fn->MaxArgCount();
    const FormulaFunctionInfo* info = FindFunctionByIndex(index);
    return info ? info->maxArgs : -1;
}

void ReadArrayElements(Cursor& extra, tArray& array) {
    size_t start = extra.m_pos;
    uint64_t count = static_cast<uint64_t>(array.m_rows) * static_cast<uint64_t>(array.m_cols);
    for (uint64_t i = 0; i < count; ++i) SkipArrayElementAt(extra.m_data, extra.m_size, extra.m_pos);
    array.m_elements.assign(extra.m_data + start, extra.m_data + extra.m_pos);
}

}  // namespace

void ReadFormulaString(const uint8_t* data, size_t size, size_t& pos, bool wideCount, bool decode, CsString& out) {
    auto need = [&](size_t n) {
        if (pos > size || n > size - pos) Malformed();
    };
    uint32_t count;
    if (wideCount) {
        need(2);
        count = static_cast<uint32_t>(data[pos] | (data[pos + 1] << 8));
        pos += 2;
    } else {
        need(1);
        count = data[pos++];
    }
    need(1);
    uint8_t options = data[pos++];
    size_t trailing = 0;
    if (options & 0x04) {
        need(4);
        trailing = static_cast<size_t>(data[pos]) | (static_cast<size_t>(data[pos + 1]) << 8) |
                   (static_cast<size_t>(data[pos + 2]) << 16) | (static_cast<size_t>(data[pos + 3]) << 24);
        pos += 4;
    } else if (options & 0x08) {
        need(2);
        trailing = 4u * static_cast<size_t>(data[pos] | (data[pos + 1] << 8));
        pos += 2;
    }
    bool wide = options & 0x01;
    size_t bytes = wide ? 2u * count : count;
    need(bytes);
    if (decode) {
        out.Empty();
        out.Reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            char16_t u = wide ? static_cast<char16_t>(data[pos + 2 * i] | (data[pos + 2 * i + 1] << 8))
                              : static_cast<char16_t>(data[pos + i]);
            out.Append(u);
        }
    }
    pos += bytes;
    need(trailing);
    pos += trailing;
}

void ReadFormulaTokens(const ByteVector& tokenBytes, const ByteVector& extraBytes, TokenVisitor& visitor,
                       const BuiltInFunctionRegistry* registry) {
    Cursor in(tokenBytes);
    Cursor extra(extraBytes);
    while (!in.AtEnd()) {
        uint8_t code = in.U8();
        if (code >= 0x20 && code <= 0x7D) {
            uint8_t base = static_cast<uint8_t>((code & 0x1F) | 0x20);
            switch (base) {
                case 0x20: {
                    tArray t;
                    t.m_code = code;
                    in.Need(7);
                    in.m_pos += 7;
                    t.m_cols = extra.U8() + 1;
                    t.m_rows = extra.U16() + 1;
                    ReadArrayElements(extra, t);
                    visitor.Visit(t);
                    break;
                }
                case 0x21: {
                    uint16_t index = in.U16();
                    BuiltInFunction* fn = Bind(registry, index);
                    tFunc t(code, index, FixedArgCount(fn, index), fn);
                    visitor.Visit(t);
                    break;
                }
                case 0x22: {
                    uint8_t count = in.U8();
                    uint16_t index = static_cast<uint16_t>(in.U16() & 0x7FFF);
                    tFuncVar t(code, index, count & 0x7F, Bind(registry, index));
                    visitor.Visit(t);
                    break;
                }
                case 0x23: {
                    uint16_t index = in.U16();
                    tName t(code, index, in.U16());
                    visitor.Visit(t);
                    break;
                }
                case 0x24: {
                    uint16_t row = in.U16();
                    tRef t(code, row, in.U16());
                    visitor.Visit(t);
                    break;
                }
                case 0x25: {
                    uint16_t r1 = in.U16(), r2 = in.U16(), c1 = in.U16(), c2 = in.U16();
                    tArea t(r1, c1, r2, c2);
                    t.m_code = code;
                    visitor.Visit(t);
                    break;
                }
                case 0x26: {
                    uint32_t reserved = in.U32();
                    tMemArea t(code, reserved, in.U16());
                    uint16_t n = extra.U16();
                    extra.Need(8u * n);
                    t.m_rects.assign(extra.m_data + extra.m_pos, extra.m_data + extra.m_pos + 8u * n);
                    extra.m_pos += 8u * n;
                    visitor.Visit(t);
                    break;
                }
                case 0x27: {
                    uint32_t reserved = in.U32();
                    tMemErr t(code, reserved, in.U16());
                    visitor.Visit(t);
                    break;
                }
                case 0x28: {
                    uint32_t reserved = in.U32();
                    tMemNoMem t(code, reserved, in.U16());
                    visitor.Visit(t);
                    break;
                }
                case 0x29: {
                    tMemFunc t(code, in.U16());
                    visitor.Visit(t);
                    break;
                }
                case 0x2A: {
                    tRefErr t(code);
                    in.Bytes(t.m_reserved, 4);
                    visitor.Visit(t);
                    break;
                }
                case 0x2B: {
                    tAreaErr t(code);
                    in.Bytes(t.m_reserved, 8);
                    visitor.Visit(t);
                    break;
                }
                case 0x2C: {
                    uint16_t row = in.U16();
                    tRefN t(code, row, in.U16());
                    visitor.Visit(t);
                    break;
                }
                case 0x2D: {
                    tAreaN t(code);
                    t.m_firstRow = in.U16();
                    t.m_lastRow = in.U16();
                    t.m_firstCol = in.U16();
                    t.m_lastCol = in.U16();
                    visitor.Visit(t);
                    break;
                }
                case 0x2E: {
                    tMemAreaN t(code, in.U16());
                    visitor.Visit(t);
                    break;
                }
                case 0x2F: {
                    tMemNoMemN t(code, in.U16());
                    visitor.Visit(t);
                    break;
                }
                case 0x38: {
                    uint8_t b0 = in.U8();
                    tFuncCE t(code, b0, in.U8());
                    visitor.Visit(t);
                    break;
                }
                case 0x39: {
                    uint16_t xti = in.U16(), index = in.U16();
                    tNameX t(code, xti, index, in.U16());
                    visitor.Visit(t);
                    break;
                }
                case 0x3A: {
                    uint16_t xti = in.U16(), row = in.U16();
                    tRef3d t(code, xti, row, in.U16());
                    visitor.Visit(t);
                    break;
                }
                case 0x3B: {
                    uint16_t xti = in.U16(), r1 = in.U16(), r2 = in.U16(), c1 = in.U16(), c2 = in.U16();
                    tArea3d t(xti, r1, c1, r2, c2);
                    t.m_code = code;
                    visitor.Visit(t);
                    break;
                }
                case 0x3C: {
                    tRefErr3d t(code, in.U16());
                    in.Bytes(t.m_reserved, 4);
                    visitor.Visit(t);
                    break;
                }
                case 0x3D: {
                    tAreaErr3d t(code, in.U16());
                    in.Bytes(t.m_reserved, 8);
                    visitor.Visit(t);
                    break;
                }
                default:
                    Malformed();
            }
            continue;
        }
        switch (code) {
            case 0x01: {
                uint16_t row = in.U16();
                tExp t(row, in.U16());
                visitor.Visit(t);
                break;
            }
            case 0x02: {
                uint16_t row = in.U16();
                tTbl t(row, in.U16());
                visitor.Visit(t);
                break;
            }
            case 0x03: visitor.Visit(tAdd()); break;
            case 0x04: visitor.Visit(tSub()); break;
            case 0x05: visitor.Visit(tMul()); break;
            case 0x06: visitor.Visit(tDiv()); break;
            case 0x07: visitor.Visit(tPower()); break;
            case 0x08: visitor.Visit(tConcat()); break;
            case 0x09: visitor.Visit(tLT()); break;
            case 0x0A: visitor.Visit(tLE()); break;
            case 0x0B: visitor.Visit(tEQ()); break;
            case 0x0C: visitor.Visit(tGE()); break;
            case 0x0D: visitor.Visit(tGT()); break;
            case 0x0E: visitor.Visit(tNE()); break;
            case 0x0F: visitor.Visit(tIsect()); break;
            case 0x10: visitor.Visit(tList()); break;
            case 0x11: visitor.Visit(tRange()); break;
            case 0x12: visitor.Visit(tUplus()); break;
            case 0x13: visitor.Visit(tUminus()); break;
            case 0x14: visitor.Visit(tPercent()); break;
            case 0x15: visitor.Visit(tParen()); break;
            case 0x16: visitor.Visit(tMissArg()); break;
            case 0x17: {
                tStr t;
                ReadFormulaString(in.m_data, in.m_size, in.m_pos, false, true, t.m_text);
                visitor.Visit(t);
                break;
            }
            case 0x18: {
                uint8_t sub = in.U8();
                uint32_t n = tExtended::PayloadLength(sub);
                in.Need(n);
                tExtended t(sub, ByteVector(in.m_data + in.m_pos, in.m_data + in.m_pos + n));
                in.m_pos += n;
                visitor.Visit(t);
                break;
            }
            case 0x19: {
                uint8_t type = in.U8();
                switch (type) {
                    case 0x01: visitor.Visit(tAttrVolatile(in.U16())); break;
                    case 0x02: visitor.Visit(tAttrIf(in.U16())); break;
                    case 0x04: {
                        tAttrChoose t;
                        uint16_t n = in.U16();
                        in.Need(2u * (n + 1u));
                        t.m_offsets.reserve(n);
                        for (uint16_t i = 0; i < n; ++i) t.m_offsets.push_back(in.U16());
                        t.m_past = in.U16();
                        visitor.Visit(t);
                        break;
                    }
                    case 0x00:
                    case 0x08: visitor.Visit(tAttrSkip(in.U16())); break;
                    case 0x10: visitor.Visit(tAttrSum(in.U16())); break;
                    case 0x20: visitor.Visit(tAttrAssign(in.U16())); break;
                    case 0x40:
                    case 0x41: {
                        uint16_t data = in.U16();
                        if (type == 0x40) visitor.Visit(tAttrSpace(data));
                        else visitor.Visit(tAttrSpaceVolatile(data));
                        break;
                    }
                    default:
                        Malformed();
                }
                break;
            }
            case 0x1C: visitor.Visit(tErr(in.U8())); break;
            case 0x1D: visitor.Visit(tBool(in.U8() != 0)); break;
            case 0x1E: visitor.Visit(tInt(in.U16())); break;
            case 0x1F: visitor.Visit(tNum(in.F64())); break;
            default:
                Malformed();
        }
    }
}

void ReadFormulaTokens(const TCellFormula& formula, TokenVisitor& visitor, const BuiltInFunctionRegistry* registry) {
    ReadFormulaTokens(formula.Tokens(), formula.Extra(), visitor, registry);
}

namespace {

class CloneVisitor : public TokenVisitor {
public:
#define LM_CLONE(T) \
    void Visit(const T& t) override { m_result.reset(new T(t)); }
    LM_FORMULA_ALL_TOKENS(LM_CLONE)
#undef LM_CLONE
    std::unique_ptr<FormulaToken> m_result;
};

class ListCollector : public TokenVisitor {
public:
#define LM_COLLECT(T) \
    void Visit(const T& t) override { m_list.emplace_back(new T(t)); }
    LM_FORMULA_ALL_TOKENS(LM_COLLECT)
#undef LM_COLLECT
    std::vector<std::unique_ptr<FormulaToken>> m_list;
};

}  // namespace

FormulaToken* CloneToken(const FormulaToken& token) {
    CloneVisitor v;
    token.Accept(v);
    return v.m_result.release();
}

std::vector<std::unique_ptr<FormulaToken>> ReadTokenList(const ByteVector& tokens, const ByteVector& extra,
                                                         const BuiltInFunctionRegistry* registry) {
    ListCollector c;
    ReadFormulaTokens(tokens, extra, c, registry);
    return std::move(c.m_list);
}

void WriteTokenList(const std::vector<std::unique_ptr<FormulaToken>>& list, ByteVector& tokens, ByteVector& extra) {
    for (const auto& t : list) t->Serialize(tokens, extra);
}

}  // namespace VRN::TL_Engine::FormulaEvaluation
