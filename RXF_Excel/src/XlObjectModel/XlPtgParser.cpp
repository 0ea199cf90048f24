// The formula token parser: token sizes of BIFF8, the extra data read at its own
// cursor, and the rewrite of relative references for shared formulas. Every read
// is checked against the buffer; nothing is allocated beyond what the bytes hold.
#include "RXF_Excel/src/XlObjectModel/XlPtgParser.h"

#include <cstring>

#include "RXF_Excel/src/XlObjectModel/XlRecord.h"
#include "base/core/CsException.h"

namespace {
constexpr uint16_t kColumnRelative = 0x4000;
constexpr uint16_t kRowRelative = 0x8000;
constexpr uint16_t kFlagBits = 0xC000;
}  // namespace

void XlPtgParser::Init(uint8_t version) {
    m_stack.clear();
    m_buffer = nullptr;
    m_size = 0;
    m_tokenLength = kNoFormula;
    m_extra = kNoFormula;
    m_position = 0;
    m_tokenStart = 0;
    baseRow = baseColumn = 0;
    rewrite = false;
    m_version = version;
}

void XlPtgParser::SetFormula(uint8_t* buffer, uint32_t tokenLength, uint32_t size) {
    rewrite = false;
    m_buffer = buffer;
    m_size = buffer ? size : 0;
    m_tokenLength = buffer ? tokenLength : kNoFormula;
    Restart();
}

void XlPtgParser::Restart() {
    m_stack.clear();
    m_extra = m_tokenLength;
    m_position = 0;
    m_tokenStart = 0;
}

uint8_t XlPtgParser::U8() {
    if (Left() < 1) throw CsException(XlError::EndOfStream);
    return m_buffer[m_position++];
}

uint16_t XlPtgParser::U16() {
    if (Left() < 2) throw CsException(XlError::EndOfStream);
    const uint16_t v = uint16_t(m_buffer[m_position] | m_buffer[m_position + 1] << 8);
    m_position += 2;
    return v;
}

void XlPtgParser::Take(XlPtg& ptg, uint32_t n) {
    if (Left() < n) throw CsException(XlError::EndOfStream);
    ptg.values.insert(ptg.values.end(), m_buffer + m_position, m_buffer + m_position + n);
    m_position += n;
}

void XlPtgParser::Skip(uint32_t n) {
    if (Left() < n) throw CsException(XlError::EndOfStream);
    m_position += n;
}

XlPtg* XlPtgParser::NextToken() {
    if (m_stack.empty() && parseFormulaTokens(this) != XlPtgResult::Token) return nullptr;
    if (m_stack.empty()) throw CsException(1000);
    XlPtg* ptg = m_stack.front().release();
    m_stack.pop_front();
    return ptg;
}

// Array constant: columns - 1, rows - 1, then each element.
int32_t XlPtgParser::ReadArray(XlPtg& ptg) {
    if (m_extra >= m_size || m_size - m_extra < 4) return XlPtgResult::Token;
    m_position = m_extra;
    const uint32_t columns = uint32_t(U8()) + 1;
    const uint32_t rows = uint32_t(U16()) + 1;
    const uint32_t start = m_extra;
    for (uint64_t i = 0, n = uint64_t(columns) * rows; i < n; ++i) {
        switch (U8()) {
            case 1:  // number
                Skip(8);
                break;
            case 2: {  // string
                const uint16_t count = U16();
                const uint8_t flags = U8();
                Skip((flags & 1) ? 2u * count : count);
                break;
            }
            case 4:   // boolean
            case 16:  // error
                Skip(8);
                break;
            default:
                return XlError::UnsupportedToken;
        }
    }
    ptg.extra.assign(m_buffer + start, m_buffer + m_position);
    m_extra = m_position;
    return XlPtgResult::Token;
}

// Memory area: a count and that many areas of 8 bytes.
int32_t XlPtgParser::ReadMemAreaExtra(XlPtg& ptg) {
    if (m_extra >= m_size || m_size - m_extra < 3) return XlError::MalformedRecord;
    m_position = m_extra;
    const uint16_t count = U16();
    Skip(8u * count);
    ptg.extra.assign(m_buffer + m_extra, m_buffer + m_position);
    m_extra = m_position;
    return XlPtgResult::Token;
}

// Extended token: a word whose low 14 bits count the 4-byte entries after it.
int32_t XlPtgParser::ReadExtendedExtra(XlPtg& ptg) {
    if (m_extra >= m_size || m_size - m_extra <= 4) return XlError::MalformedRecord;
    m_position = m_extra;
    const uint32_t word = uint32_t(U16()) | uint32_t(U16()) << 16;
    Skip(4u * (word & 0x3FFF));
    ptg.extra.assign(m_buffer + m_extra, m_buffer + m_position);
    m_extra = m_position;
    return XlPtgResult::Token;
}

// The token's values hold (row, column word) pairs: one for a reference, two for
// an area (rows first, then the column words).
void XlPtgParser::Rewrite(XlPtg& ptg, bool area) {
    auto word = [&](size_t i) { return uint16_t(ptg.values[2 * i] | ptg.values[2 * i + 1] << 8); };
    auto put = [&](size_t i, uint16_t v) {
        ptg.values[2 * i] = uint8_t(v);
        ptg.values[2 * i + 1] = uint8_t(v >> 8);
    };
    const size_t pairs = area ? 2 : 1;
    for (size_t p = 0; p < pairs; ++p) {
        const size_t rowAt = p, columnAt = pairs + p;
        const uint16_t column = word(columnAt);
        if (column & kRowRelative) put(rowAt, uint16_t(word(rowAt) + baseRow));
        if (column & kColumnRelative)
            put(columnAt, uint16_t((column & kFlagBits) | uint8_t(uint8_t(column) + uint8_t(baseColumn))));
    }
    ptg.id = uint8_t(ptg.id - 8);  // 0x2C..0x6D: the relative ids lie 8 above the absolute ones
    m_buffer[m_tokenStart] = ptg.id;
    std::memcpy(m_buffer + m_tokenStart + 1, ptg.values.data(), ptg.values.size());
}

int32_t parseFormulaTokens(XlPtgParser* parser) {
    XlPtgParser& p = *parser;
    p.m_tokenStart = p.m_position;
    if (!p.m_buffer || p.Left() == 0 || p.m_tokenStart >= p.m_tokenLength) return XlPtgResult::NoToken;
    auto ptg = std::make_unique<XlPtg>();
    for (;;) {
        p.m_tokenStart = p.m_position;
        if (p.Left() == 0 || p.m_tokenStart >= p.m_tokenLength) return XlPtgResult::NoToken;
        const uint8_t id = p.U8();
        ptg->id = id;
        if (id >= 0x80) return XlError::UnsupportedToken;
        const uint8_t base = id < 0x20 ? id : uint8_t((id & 0x1F) | 0x20);
        bool dropped = false;
        switch (base) {
            case 0x00:
                return XlPtgResult::NoToken;
            case 0x01:
            case 0x02:
                ptg->kind = XlPtgKind::Control;
                p.Take(*ptg, 4);
                break;
            case 0x15:
                ptg->kind = XlPtgKind::Control;
                break;
            case 0x16:
                ptg->kind = XlPtgKind::Operand;
                break;
            case 0x17: {
                ptg->kind = XlPtgKind::Operand;
                const uint8_t count = p.U8();
                const uint8_t flags = p.U8();
                ptg->values = {count, flags};
                p.Take(*ptg, (flags & 1) ? 2u * count : count);
                break;
            }
            case 0x18: {
                ptg->kind = XlPtgKind::Operand;
                const uint8_t subtype = p.U8();
                ptg->values.push_back(subtype);
                bool extra = false;
                switch (subtype) {
                    case 1: case 2: case 3: case 6: case 7: case 16:
                        p.Take(*ptg, 4);
                        break;
                    case 10:
                        p.Take(*ptg, 13);
                        break;
                    case 11:
                        p.Take(*ptg, 13);
                        extra = true;
                        break;
                    case 12: case 13: case 14: case 15: case 29:
                        p.Take(*ptg, 4);
                        extra = true;
                        break;
                    default:
                        return XlError::UnsupportedToken;
                }
                if (extra) {
                    const uint32_t after = p.m_position;
                    const int32_t r = p.ReadExtendedExtra(*ptg);
                    p.m_position = after;
                    if (r != XlPtgResult::Token) return r;
                }
                break;
            }
            case 0x19: {
                ptg->kind = XlPtgKind::Control;
                const uint8_t flags = p.U8();
                ptg->values.push_back(flags);
                if (flags & 0x04) {
                    const uint16_t n = p.U16();
                    ptg->values.push_back(uint8_t(n));
                    ptg->values.push_back(uint8_t(n >> 8));
                    p.Take(*ptg, 2u * (uint32_t(n) + 1));
                } else {
                    p.Take(*ptg, 2);
                }
                break;
            }
            case 0x1A:
                ptg->kind = XlPtgKind::Operand;
                p.Skip(6);
                p.Take(*ptg, 2);
                p.Skip(13);
                break;
            case 0x1B:
                ptg->kind = XlPtgKind::Operand;
                p.Skip(4);
                break;
            case 0x1C:
            case 0x1D:
                ptg->kind = XlPtgKind::Operand;
                p.Take(*ptg, 1);
                break;
            case 0x1E:
                ptg->kind = XlPtgKind::Operand;
                p.Take(*ptg, 2);
                break;
            case 0x1F:
                ptg->kind = XlPtgKind::Operand;
                p.Take(*ptg, 8);
                break;
            case 0x20: {
                ptg->kind = XlPtgKind::Operand;
                p.Skip(7);
                const uint32_t after = p.m_position;
                const int32_t r = p.ReadArray(*ptg);
                p.m_position = after;
                if (r != XlPtgResult::Token) return r;
                break;
            }
            case 0x21:
                ptg->kind = XlPtgKind::Operator;
                p.Take(*ptg, 2);
                break;
            case 0x22:
                ptg->kind = XlPtgKind::Operator;
                p.Take(*ptg, 3);
                break;
            case 0x23:
            case 0x24:
            case 0x2C:
                ptg->kind = XlPtgKind::Operand;
                p.Take(*ptg, 4);
                if (base == 0x2C && p.rewrite) p.Rewrite(*ptg, false);
                break;
            case 0x25:
            case 0x2D:
                ptg->kind = XlPtgKind::Operand;
                p.Take(*ptg, 8);
                if (base == 0x2D && p.rewrite) p.Rewrite(*ptg, true);
                break;
            case 0x26: {
                // The sub-expression's tokens follow in the token part and come out
                // of later calls; the area list is this token's extra data, which
                // comes first since the extra data lies in token order.
                ptg->kind = XlPtgKind::Operand;
                p.Skip(4);
                p.Take(*ptg, 2);
                const uint32_t after = p.m_position;
                const int32_t r = p.ReadMemAreaExtra(*ptg);
                p.m_position = after;
                if (r != XlPtgResult::Token) return r;
                break;
            }
            case 0x27:
            case 0x28:
                p.Skip(6);
                dropped = true;
                break;
            case 0x29:
                p.Skip(2);
                dropped = true;
                break;
            case 0x2A:
                ptg->kind = XlPtgKind::Operand;
                p.Skip(4);
                break;
            case 0x2B:
                ptg->kind = XlPtgKind::Operand;
                p.Skip(8);
                break;
            case 0x2E:
            case 0x2F:
                ptg->kind = XlPtgKind::Other;
                p.Skip(2);
                break;
            case 0x39:
                ptg->kind = XlPtgKind::Operand;
                p.Take(*ptg, 4);
                p.Skip(2);
                break;
            case 0x3A:
            case 0x3C:
                ptg->kind = XlPtgKind::Operand;
                p.Take(*ptg, 6);
                ptg->values[5] &= 0xC0;  // bits 8-13 of the column word
                break;
            case 0x3B:
            case 0x3D:
                ptg->kind = XlPtgKind::Operand;
                p.Take(*ptg, 10);
                ptg->values[7] &= 0xC0;
                ptg->values[9] &= 0xC0;
                break;
            default:
                if (id >= 0x03 && id <= 0x14) {
                    ptg->kind = XlPtgKind::Operator;
                    break;
                }
                if (id == 0x58 || id == 0x78) {
                    ptg->kind = XlPtgKind::Other;
                    break;
                }
                return XlError::UnsupportedToken;
        }
        if (!dropped) break;
        ptg->values.clear();
    }
    p.m_stack.push_back(std::move(ptg));
    return XlPtgResult::Token;
}
