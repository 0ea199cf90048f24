// Array constants keep their elements in the stored byte encoding; everything
// here walks those bytes from the start, decoding only what it uses.
#include "sheet/formula/FormulaArray.h"

#include <cstring>

#include "base/core/CsException.h"
#include "sheet/engine/SheetErrors.h"
#include "sheet/formula/FormulaStream.h"

namespace VRN::TL_Engine::FormulaEvaluation {
namespace {

[[noreturn]] void Malformed() { throw CsException(SheetError::BadIndex); }

}  // namespace

void SkipArrayElementAt(const uint8_t* data, size_t size, size_t& pos) {
    if (pos >= size) Malformed();
    uint8_t type = data[pos++];
    switch (type) {
        case 0x00: case 0x01: case 0x04: case 0x10:
            if (size - pos < 8) Malformed();
            pos += 8;
            break;
        case 0x02: {
            CsString ignored;
            ReadFormulaString(data, size, pos, true, false, ignored);
            break;
        }
        default:
            break;
    }
}

std::unique_ptr<ConstantOperandToken> DecodeArrayElementAt(const uint8_t* data, size_t size, size_t& pos) {
    if (pos >= size) Malformed();
    size_t start = pos;
    uint8_t type = data[pos++];
    std::unique_ptr<ConstantOperandToken> result;
    switch (type) {
        case 0x00: {
            auto t = std::make_unique<tMissArg>();
            t->m_origin.m_bFromArray = true;
            result = std::move(t);
            break;
        }
        case 0x01: {
            if (size - pos < 8) Malformed();
            uint64_t bits = 0;
            for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(data[pos + i]) << (8 * i);
            double d;
            std::memcpy(&d, &bits, 8);
            auto t = std::make_unique<tNum>(d);
            t->m_origin.m_bFromArray = true;
            result = std::move(t);
            break;
        }
        case 0x02: {
            auto t = std::make_unique<tStr>();
            ReadFormulaString(data, size, pos, true, true, t->m_text);
            t->m_origin.m_bFromArray = true;
            return t;
        }
        case 0x04: {
            if (size - pos < 8) Malformed();
            auto t = std::make_unique<tBool>(data[pos] != 0);
            t->m_origin.m_bFromArray = true;
            result = std::move(t);
            break;
        }
        case 0x10:
            if (size - pos < 8) Malformed();
            result = std::make_unique<tErr>(data[pos]);
            break;
        default:
            return nullptr;
    }
    pos = start + 9;
    return result;
}

void ReadArrayElement(const ByteVector& bytes, size_t& pos, std::unique_ptr<ConstantOperandToken>& holder,
                      bool decode) {
    if (!decode && pos < bytes.size() && bytes[pos] == 0x02) {
        SkipArrayElementAt(bytes.data(), bytes.size(), pos);
        return;
    }
    auto t = DecodeArrayElementAt(bytes.data(), bytes.size(), pos);
    if (t) holder = std::move(t);
}

namespace {

class TransformDispatch : public OperandVisitor {
public:
    explicit TransformDispatch(tArray::TransformFunctor& f) : m_f(f) {}
    void Visit(const tMissArg& t) override { m_out.reset(m_f.Empty(t)); }
    void Visit(const tStr& t) override { m_out.reset(m_f.String(t)); }
    void Visit(const tErr& t) override { m_out.reset(m_f.Error(t)); }
    void Visit(const tBool& t) override { m_out.reset(m_f.Boolean(t)); }
    void Visit(const tInt&) override {}
    void Visit(const tNum& t) override { m_out.reset(m_f.Number(t)); }
    void Visit(const tArray&) override {}
    void Visit(const tRef&) override {}
    void Visit(const tArea&) override {}
    void Visit(const tRef3d&) override {}
    void Visit(const tArea3d&) override {}
    void Visit(const tRefList&) override {}
    tArray::TransformFunctor& m_f;
    std::unique_ptr<ConstantOperandToken> m_out;
};

}  // namespace

void TransformArrayElement(const ByteVector& bytes, size_t& pos, tArray::TransformFunctor& functor,
                           std::vector<std::unique_ptr<ConstantOperandToken>>& results) {
    auto t = DecodeArrayElementAt(bytes.data(), bytes.size(), pos);
    if (!t) return;
    TransformDispatch d(functor);
    t->AcceptOperand(d);
    if (d.m_out) results.push_back(std::move(d.m_out));
}

void CopyArrayElement(const ByteVector& bytes, size_t& pos, ByteVector& out) {
    auto t = DecodeArrayElementAt(bytes.data(), bytes.size(), pos);
    if (t) t->SerializeAsArrayElement(out);
}

void SkipArrayElement(const ByteVector& bytes, size_t& pos) { SkipArrayElementAt(bytes.data(), bytes.size(), pos); }

void VisitArrayElement(const ByteVector& bytes, size_t& pos, OperandVisitor& visitor) {
    auto t = DecodeArrayElementAt(bytes.data(), bytes.size(), pos);
    if (t) t->AcceptOperand(visitor);
}

tArray* MakeArray(const std::vector<std::unique_ptr<ConstantOperandToken>>& tokens, int32_t columns) {
    std::vector<const ConstantOperandToken*> raw;
    raw.reserve(tokens.size());
    for (const auto& t : tokens) raw.push_back(t.get());
    return new tArray(raw, columns);
}

// ---- tArray ------------------------------------------------------------------

tArray::tArray(const std::vector<const ConstantOperandToken*>& tokens, int32_t columns) : m_code(kCode) {
    m_cols = columns < 1 ? 1 : columns;
    m_rows = static_cast<int32_t>(tokens.size()) / m_cols;
    if (!tokens.empty()) {
        if (const tArray* first = dynamic_cast<const tArray*>(tokens.front())) {
            m_cols = first->m_cols;
            m_rows = first->m_rows;
            m_elements = first->m_elements;
            return;
        }
    }
    for (const ConstantOperandToken* t : tokens) t->SerializeAsArrayElement(m_elements);
    if (m_rows < 1) m_rows = 1;
}

tArray::tArray(double value) : m_code(kCode), m_cols(1), m_rows(1) { tNum(value).SerializeAsArrayElement(m_elements); }

tArray::tArray(const CsString& text) : m_code(kCode), m_cols(1), m_rows(1) {
    tStr(text).SerializeAsArrayElement(m_elements);
}

ConstantOperandToken* tArray::ElementAt(int32_t row, int32_t col) const {
    if (row < 0 || col < 0) return nullptr;
    int64_t index = static_cast<int64_t>(row) * m_cols + col;
    size_t pos = 0;
    for (int64_t i = 0; i < index; ++i) {
        if (pos >= m_elements.size()) return nullptr;
        SkipArrayElementAt(m_elements.data(), m_elements.size(), pos);
    }
    if (pos >= m_elements.size()) return nullptr;
    return DecodeArrayElementAt(m_elements.data(), m_elements.size(), pos).release();
}

ConstantOperandToken* tArray::GetElement(int32_t row, int32_t col) const {
    if (row >= 0 && row < m_rows && col >= 0 && col < m_cols) {
        if (ConstantOperandToken* t = ElementAt(row, col)) return t;
    }
    return new tErr(kErrNA);
}

void tArray::VisitElementAt(int32_t row, int32_t col, OperandVisitor& visitor) const {
    std::unique_ptr<ConstantOperandToken> t(ElementAt(row, col));
    if (t) t->AcceptOperand(visitor);
}

void tArray::VisitAll(OperandVisitor& visitor) const {
    size_t pos = 0;
    while (pos < m_elements.size()) VisitArrayElement(m_elements, pos, visitor);
}

tArray* tArray::ExtractColumn(int32_t col) const {
    auto* out = new tArray();
    out->m_rows = m_rows;
    out->m_cols = 1;
    for (const_iterator it = begin(); it != end(); ++it)
        if (it.m_col == col && it.get()) it->SerializeAsArrayElement(out->m_elements);
    return out;
}

tArray* tArray::ExtractRow(int32_t row) const {
    auto* out = new tArray();
    out->m_rows = 1;
    out->m_cols = m_cols;
    for (const_iterator it = begin(); it != end() && it.m_row <= row; ++it)
        if (it.m_row == row && it.get()) it->SerializeAsArrayElement(out->m_elements);
    return out;
}

tArray* tArray::Transform(TransformFunctor& functor) const {
    std::vector<std::unique_ptr<ConstantOperandToken>> results;
    size_t pos = 0;
    while (pos < m_elements.size()) TransformArrayElement(m_elements, pos, functor, results);
    return MakeArray(results, m_cols);
}

tArray::const_iterator::const_iterator(const tArray* array, bool atEnd)
    : m_row(atEnd ? array->m_rows : 0), m_col(atEnd ? array->m_cols : 0), m_array(array), m_pos(0) {
    if (!atEnd) Decode();
}

tArray::const_iterator::const_iterator(const const_iterator& o)
    : m_row(o.m_row), m_col(o.m_col), m_array(o.m_array), m_pos(o.m_pos),
      m_current(o.m_current ? o.m_current->CloneConstant() : nullptr) {}

tArray::const_iterator& tArray::const_iterator::operator=(const const_iterator& o) {
    if (this != &o) {
        m_row = o.m_row;
        m_col = o.m_col;
        m_array = o.m_array;
        m_pos = o.m_pos;
        m_current.reset(o.m_current ? o.m_current->CloneConstant() : nullptr);
    }
    return *this;
}

void tArray::const_iterator::Decode() {
    m_current.reset();
    const ByteVector& b = m_array->m_elements;
    // Unknown type bytes decode to nothing; they are stepped over.
    while (!m_current && m_pos < b.size()) m_current = DecodeArrayElementAt(b.data(), b.size(), m_pos);
}

tArray::const_iterator& tArray::const_iterator::operator++() {
    if (m_row == m_array->m_rows) return *this;
    if (++m_col >= m_array->m_cols) {
        ++m_row;
        if (m_row < m_array->m_rows) m_col = 0;
    }
    if (m_row >= m_array->m_rows) {
        m_row = m_array->m_rows;
        m_col = m_array->m_cols;
        m_current.reset();
    } else {
        Decode();
    }
    return *this;
}

}  // namespace VRN::TL_Engine::FormulaEvaluation
