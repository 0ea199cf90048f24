// A pull parser over one BIFF8 formula (the tokens, then the extra data of array,
// memory-area and extended tokens): it hands out one XlPtg per token and, in
// rewrite mode, makes the relative references of a shared formula absolute for
// one cell, in the buffer itself. XlFormulaProcessor is its client.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "base/core/ChAutoPointable.h"

// Kinds of parsed token.
namespace XlPtgKind {
constexpr uint8_t Operand = 0;
constexpr uint8_t Operator = 1;  // operators and function calls
constexpr uint8_t Control = 2;   // exp, tbl, parenthesis, attribute
constexpr uint8_t Other = 3;
}  // namespace XlPtgKind

// One parsed token: its byte as read (class bits included), its kind, the values
// it keeps (little-endian, in the order they stand in the formula) and, for
// array, memory-area and extended tokens, its extra data.
class XlPtg : public ChAutoPointable {
public:
    uint8_t id = 0;
    uint8_t kind = XlPtgKind::Other;
    std::vector<uint8_t> values;
    std::vector<uint8_t> extra;
};

// Results of parseFormulaTokens besides the two error codes.
namespace XlPtgResult {
constexpr int32_t Token = 0;
constexpr int32_t NoToken = 1;
}  // namespace XlPtgResult

class XlPtgParser {
public:
    static constexpr uint32_t kNoFormula = 0xFFFFFFFF;

    XlPtgParser() = default;
    XlPtgParser(const XlPtgParser&) = delete;
    XlPtgParser& operator=(const XlPtgParser&) = delete;

    void Init(uint8_t version);
    // The buffer stays the caller's and is rewritten in place in rewrite mode.
    // Turns rewrite mode off. No buffer: no tokens.
    void SetFormula(uint8_t* buffer, uint32_t tokenLength, uint32_t size);
    void Restart();
    // The next token in formula order (the caller owns it), or null when there is
    // none or the next cannot be read. Bytes that run past the buffer: CsException 15.
    XlPtg* NextToken();

    // Rewrite mode: relative reference and area tokens become absolute ones for
    // the cell (baseRow, baseColumn) as they are parsed.
    bool rewrite = false;
    uint16_t baseRow = 0;
    uint16_t baseColumn = 0;

    uint32_t ExtraCursor() const { return m_extra; }
    uint8_t Version() const { return m_version; }

    // Parses the next token onto the stack: 0 a token, 1 none, 3001 unsupported
    // token, 3002 extra data missing.
    friend int32_t parseFormulaTokens(XlPtgParser* parser);

private:
    uint8_t U8();
    uint16_t U16();
    void Take(XlPtg& ptg, uint32_t n);
    void Skip(uint32_t n);
    uint32_t Left() const { return m_position < m_size ? m_size - m_position : 0; }
    // Extra-data reads at the cursor; the token position is restored by the caller.
    int32_t ReadArray(XlPtg& ptg);
    int32_t ReadMemAreaExtra(XlPtg& ptg);
    int32_t ReadExtendedExtra(XlPtg& ptg);
    void Rewrite(XlPtg& ptg, bool area);

    uint8_t* m_buffer = nullptr;
    uint32_t m_size = 0;
    uint32_t m_tokenLength = kNoFormula;
    uint32_t m_position = 0;
    uint32_t m_extra = kNoFormula;
    uint32_t m_tokenStart = 0;
    uint8_t m_version = 0;
    std::deque<std::unique_ptr<XlPtg>> m_stack;
};

int32_t parseFormulaTokens(XlPtgParser* parser);
