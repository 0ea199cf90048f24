// Formula text to token bytes. The tokenizer reads one token per call; the
// parser is a precedence parser over the whole token list with a nesting limit,
// calling one action per rule it recognises; the actions build an element tree
// in postfix order and the emitter walks it with an explicit stack, picking each
// token's operand class from its parent.
#include "sheet/formula/FormulaParser.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/core/CsException.h"
#include "sheet/engine/ISpreadSheet.h"
#include "sheet/engine/IWorkbookStrings.h"
#include "sheet/engine/SheetErrors.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/FormulaFunctionTable.h"
#include "sheet/formula/FormulaLinks.h"
#include "sheet/formula/FormulaStringifier.h"
#include "sheet/functions/BuiltInFunction.h"

namespace VRN::TL_Engine {

// ---- tokenizer -------------------------------------------------------------------

void CXlFormulaTokenizer::SetContext(EvaluationContext* context) {
    if (!context) throw CsException(SheetError::BadIndex);
    m_context = context;
    m_true = CsString("TRUE");
    m_false = CsString("FALSE");
    if (m_form == NumberTextForm::Display && context->sheet && context->sheet->GetWorkbook()) {
        if (IWorkbookStrings* s = context->sheet->GetWorkbook()->GetWorkbookStrings()) {
            std::unique_ptr<CsString> t(s->GetLiteral(kLiteralTrue)), f(s->GetLiteral(kLiteralFalse));
            if (t && !t->IsEmpty()) m_true = *t;
            if (f && !f->IsEmpty()) m_false = *f;
        }
    }
}

void CXlFormulaTokenizer::SetText(const CsString& text) {
    m_text.Empty();
    for (uint32_t i = 1; i < text.GetLength() && text.At(i) != 0; ++i) m_text.Append(text.At(i));
    m_pos = 0;
}

bool CXlFormulaTokenizer::IsSingle(char16_t u) const {
    switch (u) {
        case u'+': case u'-': case u'*': case u'/': case u'(': case u')': case u':': case u',': case u';':
        case u'>': case u'<': case u'=': case u'%': case u'^': case u'&': case u'!':
            return true;
        default:
            return false;
    }
}

bool CXlFormulaTokenizer::ReadNumber(FormulaTokenValue& value) {
    uint32_t consumed = 0;
    double v = ParseLocaleDouble(m_text, m_pos, consumed, m_form);
    if (consumed == 0) return false;
    uint32_t at = m_pos + consumed;
    if (Peek(at) == u'e' || Peek(at) == u'E') {
        uint32_t end = at + 1;
        while (end < m_text.GetLength() && m_text.At(end) != u' ' && m_text.At(end) != u'"' &&
               (!IsSingle(m_text.At(end)) || (end == at + 1 && (m_text.At(end) == u'+' || m_text.At(end) == u'-'))))
            ++end;
        uint32_t used = 0;
        int64_t e = ParseLocaleInteger(m_text, at + 1, used);
        if (used == 0 || at + 1 + used != end || e > 400 || e < -400) return false;
        // One conversion of the whole text, so file numbers read back exactly.
        std::string ascii;
        for (uint32_t i = m_pos; i < at; ++i) {
            char16_t u = m_text.At(i);
            ascii.push_back(IsDecimalDigit(u) ? static_cast<char>(u) : u == u'-' ? '-' : '.');
        }
        ascii += "e" + std::to_string(e);
        v = std::strtod(ascii.c_str(), nullptr);
        if (!std::isfinite(v)) return false;
        at = end;
    }
    m_pos = at;
    value.m_nType = 1;
    value.m_dValue = v;
    return true;
}

void CXlFormulaTokenizer::ReadString(FormulaTokenValue& value) {
    ++m_pos;
    CsString s;
    while (m_pos < m_text.GetLength()) {
        char16_t u = m_text.At(m_pos++);
        if (u == u'"') {
            if (Peek(m_pos) == u'"') {
                ++m_pos;
                s.Append(u'"');
                continue;
            }
            break;
        }
        s.Append(u);
    }
    value.m_nType = 3;
    CWorkbook* wb = m_context && m_context->sheet ? m_context->sheet->GetWorkbook() : nullptr;
    if (!wb) throw CsException(SheetError::BadIndex);
    value.m_dValue = wb->GetStringTable().AddString(s.Clone());
}

bool CXlFormulaTokenizer::ReadError(FormulaTokenValue& value) {
    static const struct {
        const char* text;
        uint8_t value;
    } kErrorTexts[] = {{"#NULL!", 0x00}, {"#DIV/0!", 0x07}, {"#VALUE!", 0x0F}, {"#REF!", 0x17},
                       {"#NAME?", 0x1D}, {"#NUM!", 0x24},   {"#N/A", 0x2A}};
    for (const auto& e : kErrorTexts) {
        uint32_t n = static_cast<uint32_t>(std::strlen(e.text));
        if (m_pos + n > m_text.GetLength()) continue;
        bool same = true;
        for (uint32_t i = 0; i < n && same; ++i) same = ToUpperUnit(m_text.At(m_pos + i)) == static_cast<char16_t>(e.text[i]);
        if (same) {
            m_pos += n;
            value.m_nType = kConstantError;
            value.m_dValue = e.value;
            return true;
        }
    }
    return false;
}

bool CXlFormulaTokenizer::ReadSheet(FormulaTokenValue& value) {
    CWorkbook* wb = m_context && m_context->sheet ? m_context->sheet->GetWorkbook() : nullptr;
    if (!wb) return false;
    uint32_t n = m_text.GetLength();
    for (int i = 0; i < wb->GetSheetCount(); ++i) {
        ISpreadSheet* sheet = wb->GetSheet(i);
        const CsString& name = sheet->GetName();
        bool needsQuotes = SheetNameNeedsQuotes(name);
        for (int form = needsQuotes ? 1 : 0; form < 2; ++form) {
            CsString candidate = form == 0 ? name : QuoteSheetName(name, true);
            uint32_t len = candidate.GetLength();
            if (len == 0 || m_pos + len >= n) continue;
            char16_t after = m_text.At(m_pos + len);
            if (after != u'!' && after != u':') continue;
            CsString typed(m_text.GetBuffer() + m_pos, len);
            bool same = typed == candidate || CompareTextLoosely(typed, candidate) == 0;
            if (!same) continue;
            m_pos += len;
            value.m_pSheet = sheet;
            return true;
        }
    }
    return false;
}

void CXlFormulaTokenizer::CellRefReader(const CsString& word, int32_t& row, int32_t& column, bool& rowAbsolute,
                                        bool& columnAbsolute) {
    row = column = -1;
    rowAbsolute = columnAbsolute = false;
    uint32_t i = 0, n = word.GetLength();
    bool colAbs = false, rowAbs = false;
    if (i < n && word.At(i) == u'$') {
        colAbs = true;
        ++i;
    }
    int64_t col = 0;
    uint32_t letters = 0;
    while (i < n && ((word.At(i) >= u'A' && word.At(i) <= u'Z') || (word.At(i) >= u'a' && word.At(i) <= u'z'))) {
        if (col < 100000000) col = col * 26 + (ToUpperUnit(word.At(i)) - u'A' + 1);
        ++letters;
        ++i;
    }
    if (letters == 0) return;
    if (i < n && word.At(i) == u'$') {
        rowAbs = true;
        ++i;
    }
    uint32_t digits = 0;
    int64_t r = 0;
    while (i < n && IsDecimalDigit(word.At(i))) {
        if (r < 100000000) r = r * 10 + (word.At(i) - u'0');
        ++digits;
        ++i;
    }
    if (digits == 0 || i != n || r == 0) return;
    row = static_cast<int32_t>(r - 1);
    column = static_cast<int32_t>(col - 1);
    rowAbsolute = rowAbs;
    columnAbsolute = colAbs;
}

int32_t CXlFormulaTokenizer::RowOrColumnRefReader(const CsString& word, int32_t& index, bool& absolute) {
    uint32_t i = 0, n = word.GetLength();
    absolute = false;
    index = -1;
    if (i < n && word.At(i) == u'$') {
        absolute = true;
        ++i;
    }
    if (i >= n) return 0;
    auto isAsciiLetter = [](char16_t u) { return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'); };
    if (isAsciiLetter(word.At(i))) {
        uint32_t letters = n - i;
        if (letters > 3) return 0;
        int32_t col = 0;
        for (; i < n; ++i) {
            if (!isAsciiLetter(word.At(i))) return 0;
            col = col * 26 + (ToUpperUnit(word.At(i)) - u'A' + 1);
        }
        index = col - 1;
        return 2;
    }
    int64_t r = 0;
    uint32_t first = i;
    for (; i < n; ++i) {
        if (!IsDecimalDigit(word.At(i))) return 0;
        if (r < 100000000) r = r * 10 + (word.At(i) - u'0');
    }
    if (i == first || r == 0) return 0;
    index = static_cast<int32_t>(r - 1);
    return 1;
}

int32_t CXlFormulaTokenizer::NextToken(FormulaTokenValue& value) {
    m_lastCode = ReadToken(value);
    return m_lastCode;
}

int32_t CXlFormulaTokenizer::ReadToken(FormulaTokenValue& value) {
    value = FormulaTokenValue();
    uint32_t n = m_text.GetLength();
    while (m_pos < n && IsWhiteSpace(m_text.At(m_pos))) ++m_pos;
    if (m_pos >= n) return kTokEnd;
    char16_t c = m_text.At(m_pos);
    char16_t d = m_form == NumberTextForm::File ? u'.' : GetDecimalSeparator();
    char16_t s = m_form == NumberTextForm::File ? u',' : (d == u',' ? u';' : u',');
    if (IsDecimalDigit(c) || c == d) {
        uint32_t start = m_pos;
        if (ReadNumber(value)) return kTokConstant;
        m_pos = start;
        if (c == d) {
            // Not a number: fall through to the separators below.
        } else {
            return -1;
        }
    }
    if (c == u'<' || c == u'>') {
        char16_t next = Peek(m_pos + 1);
        if (c == u'<' && next == u'=') return m_pos += 2, static_cast<int32_t>(kTokLE);
        if (c == u'>' && next == u'=') return m_pos += 2, static_cast<int32_t>(kTokGE);
        if (c == u'<' && next == u'>') return m_pos += 2, static_cast<int32_t>(kTokNE);
    }
    if (c == s) {
        ++m_pos;
        return kTokSeparator;
    }
    if (IsSingle(c)) {
        ++m_pos;
        return c;
    }
    if (ReadSheet(value)) return kTokSheet;
    if (c == u'"') {
        ReadString(value);
        return kTokConstant;
    }
    if (c == u'#' && ReadError(value)) return kTokConstant;
    uint32_t start = m_pos;
    while (m_pos < n && m_text.At(m_pos) != u' ' && m_text.At(m_pos) != u'"' && !IsSingle(m_text.At(m_pos)) &&
           !IsWhiteSpace(m_text.At(m_pos)))
        ++m_pos;
    CsString word(m_text.GetBuffer() + start, m_pos - start);
    uint32_t look = m_pos;
    while (look < n && IsWhiteSpace(m_text.At(look))) ++look;
    char16_t following = Peek(look);
    if (word.IsEmpty()) {
        ++m_pos;
        return -1;
    }
    if (following != u'(') {
        if (CompareTextLoosely(word, m_true) == 0) return value.m_nType = 2, value.m_dValue = 1, static_cast<int32_t>(kTokConstant);
        if (CompareTextLoosely(word, m_false) == 0) return value.m_nType = 2, value.m_dValue = 0, static_cast<int32_t>(kTokConstant);
    }
    if ((IsLetter(c) || c == u'_') && following == u'(') {
        if (const FormulaFunctionInfo* f = FindFunctionByName(word)) {
            value.m_nFunction = f->index;
            return kTokFunction;
        }
        // Any other function name is an add-in or later function: an external name.
        const FormulaLinkServices* services = GetFormulaLinkServices();
        int32_t xti = -1, index = -1;
        if (services && services->externalNameFor && m_context && m_context->sheet &&
            m_context->sheet->GetWorkbook() &&
            services->externalNameFor(*m_context->sheet->GetWorkbook(), word, xti, index) && xti >= 0 &&
            xti < 0x4000 && index >= 0 && index <= 0xFFFF) {
            value.m_nFunction = kExternalFunctionFlag | (xti << 16) | index;
            return kTokFunction;
        }
    }
    if (IsLetter(c) || c == u'$') {
        int32_t r, col;
        bool ra, ca;
        CellRefReader(word, r, col, ra, ca);
        if (r >= 0 && col >= 0) {
            value.m_nRow = r, value.m_nCol = col, value.m_bRowAbsolute = ra, value.m_bColAbsolute = ca;
            return kTokCell;
        }
    }
    if (IsAlphaNumeric(c) || c == u'$') {
        int32_t index = -1;
        bool absolute = false;
        int32_t kind = RowOrColumnRefReader(word, index, absolute);
        if (kind == 1 && c == u'$') {
            value.m_nRow = index;
            value.m_bRowAbsolute = absolute;
            return kTokRow;
        }
        if (kind == 2 && (following == u':' || m_lastCode == u':')) {
            value.m_nCol = index;
            value.m_bColAbsolute = absolute;
            return kTokColumn;
        }
    }
    if (IsLetter(c) && m_context && m_context->sheet && m_context->sheet->GetWorkbook()) {
        const FormulaLinkServices* services = GetFormulaLinkServices();
        if (services && services->findName) {
            int32_t index = services->findName(*m_context->sheet->GetWorkbook(), word);
            if (index > 0) {
                value.m_nType = kConstantDefinedName;
                value.m_dValue = index;
                return kTokConstant;
            }
        }
    }
    return -1;
}

int32_t CXlFormulaTokenizer::NextTokenText(FormulaTokenValue& value, CsString& text) {
    uint32_t start = m_pos;
    int32_t code = NextToken(value);
    text = CsString(m_text.GetBuffer() ? m_text.GetBuffer() + start : u"", m_pos - start);
    return code;
}

void ParseCellRefText(const CsString& text, int32_t& row, int32_t& column) {
    bool ra, ca;
    CXlFormulaTokenizer::CellRefReader(text, row, column, ra, ca);
    if (row < 0 || column < 0) row = column = -1;
}

// ---- parser actions --------------------------------------------------------------

namespace {

enum ElementKind { kRoot = 0, kConstant = 1, kArea = 2, kCell = 3, kName = 4, kOperator = 5, kExternalName = 6 };
enum OperatorCode {
    kOpAdd = 0, kOpSub, kOpMul, kOpDiv, kOpLT, kOpLE, kOpGT, kOpGE, kOpEQ, kOpNE, kOpPower, kOpPercent,
    kOpNeg, kOpPlus, kOpParen, kOpConcat, kOpIsect, kOpRange, kOpCall,
};
const uint8_t kOperatorPtg[] = {0x03, 0x04, 0x05, 0x06, 0x09, 0x0A, 0x0D, 0x0C, 0x0B, 0x0E, 0x07, 0x14,
                                0x13, 0x12, 0x15, 0x08, 0x0F, 0x11, 0x00};

struct FormulaElement {
    int32_t kind = kRoot;
    int32_t constType = 0;  // 0 missing, 1 number, 2 boolean, 3 string, 4 error
    double number = 0;
    int32_t r1 = -1, c1 = -1, r2 = -1, c2 = -1;
    ISpreadSheet* sheet1 = nullptr;
    ISpreadSheet* sheet2 = nullptr;
    bool abs[4] = {false, false, false, false};  // first row, first column, last row, last column
    int32_t op = 19;
    int32_t function = -1;  // BIFF index; name index for kName
    int32_t argCount = 0;
    std::vector<int32_t> children;
};

struct RowHolder {
    int32_t row = 0;
    bool absolute = false;
};

}  // namespace

struct FormulaDeStringifier::Impl {
    EvaluationContext* context = nullptr;
    CsString text;
    NumberTextForm form = NumberTextForm::Display;
    std::unique_ptr<CXlFormulaTokenizer> tokenizer;
    uint32_t lastTokenStart = 0;
    std::vector<FormulaElement> elements;
    std::vector<int32_t> pending;  // the root's children while parsing
    int32_t argCount = 0;
    std::vector<int32_t> argCounts;
    bool trailingEmpty = false;
    RowHolder rows[2];
    int32_t nextRow = 0;

    int32_t AddElement(FormulaElement e, int32_t takeChildren) {
        if (takeChildren > static_cast<int32_t>(pending.size())) throw CsException(SheetError::Syntax);
        e.children.assign(pending.end() - takeChildren, pending.end());
        pending.resize(pending.size() - static_cast<size_t>(takeChildren));
        elements.push_back(std::move(e));
        int32_t id = static_cast<int32_t>(elements.size()) - 1;
        pending.push_back(id);
        return id;
    }
    void AddOperator(int32_t op, int32_t n) {
        FormulaElement e;
        e.kind = kOperator;
        e.op = op;
        AddElement(std::move(e), n);
    }
    FormulaElement Missing() const {
        FormulaElement e;
        e.kind = kConstant;
        return e;
    }
    // References beyond the grid the token bytes can hold are refused.
    void CheckCell(const FormulaTokenValue& v) const {
        if (v.m_nRow < 0 || v.m_nRow > 65535 || v.m_nCol < 0 || v.m_nCol > 255) throw CsException(SheetError::Syntax);
    }
    void Cell(ISpreadSheet* sheet, const FormulaTokenValue& v) {
        CheckCell(v);
        FormulaElement e;
        e.kind = kCell;
        e.r1 = v.m_nRow;
        e.c1 = v.m_nCol;
        e.abs[0] = v.m_bRowAbsolute;
        e.abs[1] = v.m_bColAbsolute;
        e.sheet1 = e.sheet2 = sheet;
        AddElement(std::move(e), 0);
    }
    // Orders the corners; each absolute flag travels with its row or column.
    static void Normalise(const FormulaTokenValue& a, const FormulaTokenValue& b, FormulaElement& e) {
        bool rowsSwap = b.m_nRow < a.m_nRow, colsSwap = b.m_nCol < a.m_nCol;
        e.r1 = rowsSwap ? b.m_nRow : a.m_nRow;
        e.r2 = rowsSwap ? a.m_nRow : b.m_nRow;
        e.abs[0] = rowsSwap ? b.m_bRowAbsolute : a.m_bRowAbsolute;
        e.abs[2] = rowsSwap ? a.m_bRowAbsolute : b.m_bRowAbsolute;
        e.c1 = colsSwap ? b.m_nCol : a.m_nCol;
        e.c2 = colsSwap ? a.m_nCol : b.m_nCol;
        e.abs[1] = colsSwap ? b.m_bColAbsolute : a.m_bColAbsolute;
        e.abs[3] = colsSwap ? a.m_bColAbsolute : b.m_bColAbsolute;
    }
    void Area(ISpreadSheet* s1, ISpreadSheet* s2, const FormulaTokenValue& a, const FormulaTokenValue& b) {
        CheckCell(a);
        CheckCell(b);
        FormulaElement e;
        e.kind = kArea;
        Normalise(a, b, e);
        e.sheet1 = s1;
        e.sheet2 = s2;
        AddElement(std::move(e), 0);
    }
};

FormulaDeStringifier::FormulaDeStringifier(EvaluationContext* context, const CsString& text, NumberTextForm form)
    : m_impl(new Impl) {
    m_impl->context = context;
    m_impl->text = text;
    m_impl->form = form;
}

FormulaDeStringifier::~FormulaDeStringifier() = default;

void FormulaDeStringifier::Prepare() {
    m_impl->tokenizer = std::make_unique<CXlFormulaTokenizer>(m_impl->form);
    m_impl->tokenizer->SetContext(m_impl->context);
    m_impl->tokenizer->SetText(m_impl->text);
    m_impl->elements.clear();
    m_impl->pending.clear();
}

int32_t FormulaDeStringifier::Parse() {
    if (!m_impl->tokenizer) Prepare();
    int32_t r = 0;
    try {
        r = ParseFormulaText(*this);
    } catch (const CsException& e) {
        if (e.code != SheetError::Syntax) throw;
        r = kParseSyntaxError;
    }
    m_error.result = r;
    // Positions count the text's "=" (the tokenizer's do not).
    m_error.position = r ? m_impl->lastTokenStart + 1 : 0;
    if (r == 0 && m_impl->pending.size() != 1) {
        m_error.result = r = kParseSyntaxError;
        m_error.position = static_cast<uint32_t>(m_impl->text.GetLength());
    }
    return r;
}

int FormulaDeStringifier::NextToken(FormulaTokenValue& value) {
    CXlFormulaTokenizer& t = *m_impl->tokenizer;
    // Skip white space first so the recorded start is the token's own.
    uint32_t before = t.Position();
    int code = t.NextToken(value);
    uint32_t after = t.Position();
    m_impl->lastTokenStart = before;
    const CsString& text = m_impl->text;
    while (m_impl->lastTokenStart < after && m_impl->lastTokenStart + 1 < text.GetLength() &&
           IsWhiteSpace(text.At(m_impl->lastTokenStart + 1)))
        ++m_impl->lastTokenStart;
    return code;
}

void FormulaDeStringifier::ParseError() {}

void FormulaDeStringifier::AddCell(ISpreadSheet* sheet, const FormulaTokenValue& cell) { m_impl->Cell(sheet, cell); }

void FormulaDeStringifier::AddRange(ISpreadSheet* sheet1, const FormulaTokenValue& cell1, ISpreadSheet* sheet2,
                                    const FormulaTokenValue& cell2) {
    Impl& p = *m_impl;
    if (sheet1 == sheet2) {
        // Both corners on one sheet: one area, as files store it, so that edits
        // move and cut it as a whole.
        p.Area(sheet1, sheet2, cell1, cell2);
        return;
    }
    p.CheckCell(cell1);
    p.CheckCell(cell2);
    FormulaElement both;
    Impl::Normalise(cell1, cell2, both);
    FormulaTokenValue first = cell1, last = cell2;
    first.m_nRow = both.r1, first.m_nCol = both.c1, first.m_bRowAbsolute = both.abs[0], first.m_bColAbsolute = both.abs[1];
    last.m_nRow = both.r2, last.m_nCol = both.c2, last.m_bRowAbsolute = both.abs[2], last.m_bColAbsolute = both.abs[3];
    p.Cell(sheet1, first);
    p.Cell(sheet2, last);
    p.AddOperator(kOpRange, 2);
}

void FormulaDeStringifier::AddArea3d(ISpreadSheet* sheet1, const FormulaTokenValue& cell1, ISpreadSheet* sheet2,
                                     const FormulaTokenValue& cell2) {
    m_impl->Area(sheet1, sheet2, cell1, cell2);
}

void FormulaDeStringifier::AddConstant(const FormulaTokenValue& value) {
    Impl& p = *m_impl;
    FormulaElement e;
    if (value.m_nType == kConstantDefinedName) {
        e.kind = kName;
        e.function = static_cast<int32_t>(value.m_dValue);
        p.AddElement(std::move(e), 0);
        return;
    }
    e.kind = kConstant;
    e.constType = value.m_nType;
    e.number = value.m_dValue;
    if (value.m_nType == 3) {
        const CsString* s = p.context->sheet->GetWorkbook()->GetStringTable().GetString(static_cast<int32_t>(value.m_dValue));
        if (s && s->GetLength() > FormulaEvaluation::kMaxTokenStringLength) throw CsException(SheetError::Syntax);
    }
    p.AddElement(std::move(e), 0);
}

void FormulaDeStringifier::Add() { m_impl->AddOperator(kOpAdd, 2); }
void FormulaDeStringifier::Subtract() { m_impl->AddOperator(kOpSub, 2); }
void FormulaDeStringifier::Multiply() { m_impl->AddOperator(kOpMul, 2); }
void FormulaDeStringifier::Divide() { m_impl->AddOperator(kOpDiv, 2); }
void FormulaDeStringifier::Negate() { m_impl->AddOperator(kOpNeg, 1); }
void FormulaDeStringifier::UnaryPlus() { m_impl->AddOperator(kOpPlus, 1); }
void FormulaDeStringifier::Parentheses() { m_impl->AddOperator(kOpParen, 1); }
void FormulaDeStringifier::Percent() { m_impl->AddOperator(kOpPercent, 1); }
void FormulaDeStringifier::Power() { m_impl->AddOperator(kOpPower, 2); }
void FormulaDeStringifier::Concatenate() { m_impl->AddOperator(kOpConcat, 2); }
void FormulaDeStringifier::Equal() { m_impl->AddOperator(kOpEQ, 2); }
void FormulaDeStringifier::NotEqual() { m_impl->AddOperator(kOpNE, 2); }
void FormulaDeStringifier::Greater() { m_impl->AddOperator(kOpGT, 2); }
void FormulaDeStringifier::Less() { m_impl->AddOperator(kOpLT, 2); }
void FormulaDeStringifier::GreaterOrEqual() { m_impl->AddOperator(kOpGE, 2); }
void FormulaDeStringifier::LessOrEqual() { m_impl->AddOperator(kOpLE, 2); }
void FormulaDeStringifier::Intersect() { m_impl->AddOperator(kOpIsect, 2); }

void FormulaDeStringifier::BeginArguments() {
    Impl& p = *m_impl;
    p.argCounts.push_back(p.argCount);
    p.argCount = 0;
    p.trailingEmpty = false;
}

void FormulaDeStringifier::CountArgument() { ++m_impl->argCount; }

void FormulaDeStringifier::AddLeadingEmptyArgument() {
    Impl& p = *m_impl;
    // The arguments to its right are already pending: the empty one goes before them.
    if (p.argCount > static_cast<int32_t>(p.pending.size())) throw CsException(SheetError::Syntax);
    p.elements.push_back(p.Missing());
    int32_t id = static_cast<int32_t>(p.elements.size()) - 1;
    p.pending.insert(p.pending.end() - p.argCount, id);
    ++p.argCount;
}

void FormulaDeStringifier::MarkTrailingEmptyArgument() { m_impl->trailingEmpty = true; }

void FormulaDeStringifier::EndFunctionCall(int32_t functionIndex) {
    Impl& p = *m_impl;
    if (p.trailingEmpty && p.argCount >= 1) {
        p.AddElement(p.Missing(), 0);
        ++p.argCount;
    }
    if (functionIndex & kExternalFunctionFlag) {
        // The add-in's name goes before the arguments, and the call counts it.
        FormulaElement name;
        name.kind = kExternalName;
        name.r1 = (functionIndex >> 16) & 0x3FFF;
        name.function = functionIndex & 0xFFFF;
        p.elements.push_back(std::move(name));
        int32_t id = static_cast<int32_t>(p.elements.size()) - 1;
        if (p.argCount > static_cast<int32_t>(p.pending.size())) throw CsException(SheetError::Syntax);
        p.pending.insert(p.pending.end() - p.argCount, id);
        ++p.argCount;
        functionIndex = kExternalFunctionIndex;
    }
    if (p.argCount > 255) throw CsException(SheetError::Syntax);
    FormulaElement e;
    e.kind = kOperator;
    e.op = kOpCall;
    e.function = functionIndex;
    e.argCount = p.argCount;
    p.AddElement(std::move(e), p.argCount);
    if (p.argCounts.empty()) throw CsException(SheetError::Syntax);
    p.argCount = p.argCounts.back();
    p.argCounts.pop_back();
    p.trailingEmpty = false;
}

void FormulaDeStringifier::HoldRowReference(const FormulaTokenValue& row) {
    Impl& p = *m_impl;
    if (row.m_nRow < 0 || row.m_nRow > 65535) throw CsException(SheetError::Syntax);
    p.rows[p.nextRow] = RowHolder{row.m_nRow, row.m_bRowAbsolute != 0};
    p.nextRow ^= 1;
}

void FormulaDeStringifier::HoldRowNumber(int32_t row) {
    Impl& p = *m_impl;
    p.rows[p.nextRow] = RowHolder{row, false};
    p.nextRow ^= 1;
}

void FormulaDeStringifier::AddWholeRows(ISpreadSheet* sheet) {
    Impl& p = *m_impl;
    FormulaTokenValue a, b;
    a.m_nRow = p.rows[0].row, a.m_bRowAbsolute = p.rows[0].absolute, a.m_nCol = 0, a.m_bColAbsolute = 1;
    b.m_nRow = p.rows[1].row, b.m_bRowAbsolute = p.rows[1].absolute, b.m_nCol = 255, b.m_bColAbsolute = 1;
    p.nextRow = 0;
    p.Area(sheet, sheet, a, b);
}

void FormulaDeStringifier::AddWholeColumns(ISpreadSheet* sheet, const FormulaTokenValue& column1,
                                           const FormulaTokenValue& column2) {
    FormulaTokenValue a = column1, b = column2;
    a.m_nRow = 0, b.m_nRow = 65535;
    a.m_bRowAbsolute = b.m_bRowAbsolute = 1;
    m_impl->Area(sheet, sheet, a, b);
}

namespace {

void Put16(FormulaEvaluation::ByteVector& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

uint8_t ClassCode(uint8_t referenceCode, int32_t cls) {
    return static_cast<uint8_t>(referenceCode + (cls == 1 ? 0x20 : cls == 4 ? 0x40 : 0));
}

uint16_t ColumnField(int32_t column, bool rowAbsolute, bool columnAbsolute) {
    return static_cast<uint16_t>((column & 0xFF) | (rowAbsolute ? 0 : 0x8000) | (columnAbsolute ? 0 : 0x4000));
}

int32_t SheetPosition(ISpreadSheet* sheet) {
    CWorkbook* wb = sheet ? sheet->GetWorkbook() : nullptr;
    int32_t pos = wb ? wb->GetSheetIndex(sheet) : -1;
    if (pos < 0) throw CsException(SheetError::BadIndex);
    return pos;
}

}  // namespace

void FormulaDeStringifier::Emit(TCellFormula& formula) {
    Impl& p = *m_impl;
    FormulaEvaluation::ByteVector out;
    BuiltInFunctionRegistry* registry = nullptr;
    if (p.context && p.context->sheet && p.context->sheet->GetWorkbook())
        registry = p.context->sheet->GetWorkbook()->GetFunctionRegistry();
    // Post-order walk: (element, parent, argument index, next child).
    struct Frame {
        int32_t element;
        int32_t parent;
        int32_t argument;
        size_t next;
    };
    std::vector<Frame> stack;
    for (int32_t root : p.pending) stack.push_back(Frame{root, -1, 0, 0});
    // Roots are emitted in order: reverse so the first is on top.
    std::reverse(stack.begin(), stack.end());
    while (!stack.empty()) {
        Frame& f = stack.back();
        const FormulaElement& e = p.elements[static_cast<size_t>(f.element)];
        if (f.next < e.children.size()) {
            int32_t child = e.children[f.next];
            int32_t arg = static_cast<int32_t>(f.next);
            ++f.next;
            stack.push_back(Frame{child, f.element, arg, 0});
            continue;
        }
        int32_t cls = 1;
        if (f.parent >= 0) {
            const FormulaElement& parent = p.elements[static_cast<size_t>(f.parent)];
            if (parent.kind == kOperator && parent.op == kOpIsect) cls = 2;
            else if (parent.kind == kOperator && parent.op == kOpCall) {
                const FormulaFunctionInfo* info = FindFunctionByIndex(parent.function);
                cls = info ? FunctionArgumentClass(*info, f.argument) : 1;
            }
        }
        switch (e.kind) {
            case kConstant:
                switch (e.constType) {
                    case 1: {
                        double v = e.number;
                        if (v >= 0 && v <= 65535 && std::floor(v) == v && !std::signbit(v)) {
                            out.push_back(0x1E);
                            Put16(out, static_cast<uint32_t>(v));
                        } else {
                            out.push_back(0x1F);
                            uint64_t bits;
                            std::memcpy(&bits, &v, 8);
                            for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
                        }
                        break;
                    }
                    case 2:
                        out.push_back(0x1D);
                        out.push_back(e.number != 0 ? 1 : 0);
                        break;
                    case 3: {
                        const CsString* s =
                            p.context->sheet->GetWorkbook()->GetStringTable().GetString(static_cast<int32_t>(e.number));
                        CsString text = s ? *s : CsString();
                        if (text.GetLength() > FormulaEvaluation::kMaxTokenStringLength)
                            throw CsException(SheetError::Syntax);
                        bool wide = false;
                        for (uint32_t i = 0; i < text.GetLength(); ++i) wide = wide || text.At(i) > 0xFF;
                        out.push_back(0x17);
                        out.push_back(static_cast<uint8_t>(text.GetLength()));
                        out.push_back(wide ? 1 : 0);
                        for (uint32_t i = 0; i < text.GetLength(); ++i) {
                            if (wide) Put16(out, text.At(i));
                            else out.push_back(static_cast<uint8_t>(text.At(i)));
                        }
                        break;
                    }
                    case 4:
                        out.push_back(0x1C);
                        out.push_back(static_cast<uint8_t>(e.number));
                        break;
                    default:
                        out.push_back(0x16);
                }
                break;
            case kCell:
                if (!e.sheet1) {
                    out.push_back(ClassCode(0x24, cls));
                } else {
                    out.push_back(ClassCode(0x3A, cls));
                    int32_t pos = SheetPosition(e.sheet1);
                    Put16(out, static_cast<uint32_t>(XtiForSheets(*p.context->sheet, pos, pos)));
                }
                Put16(out, static_cast<uint32_t>(e.r1));
                Put16(out, ColumnField(e.c1, e.abs[0], e.abs[1]));
                break;
            case kArea:
                if (!e.sheet1) {
                    out.push_back(ClassCode(0x25, cls));
                } else {
                    out.push_back(ClassCode(0x3B, cls));
                    Put16(out, static_cast<uint32_t>(
                                   XtiForSheets(*p.context->sheet, SheetPosition(e.sheet1), SheetPosition(e.sheet2))));
                }
                Put16(out, static_cast<uint32_t>(e.r1));
                Put16(out, static_cast<uint32_t>(e.r2));
                Put16(out, ColumnField(e.c1, e.abs[0], e.abs[1]));
                Put16(out, ColumnField(e.c2, e.abs[2], e.abs[3]));
                break;
            case kExternalName:
                out.push_back(0x39);
                Put16(out, static_cast<uint32_t>(e.r1));
                Put16(out, static_cast<uint32_t>(e.function));
                Put16(out, 0);
                break;
            case kName:
                out.push_back(ClassCode(0x23, cls));
                Put16(out, static_cast<uint32_t>(e.function));
                Put16(out, 0);
                break;
            case kOperator:
                if (e.op != kOpCall) {
                    out.push_back(kOperatorPtg[e.op]);
                    break;
                } else {
                    if (e.function == kExternalFunctionIndex) {
                        out.push_back(ClassCode(0x22, cls == 2 ? 1 : cls));
                        out.push_back(static_cast<uint8_t>(e.argCount));
                        Put16(out, kExternalFunctionIndex);
                        break;
                    }
                    const FormulaFunctionInfo* info = FindFunctionByIndex(e.function);
                    if (!info) throw CsException(SheetError::BadIndex);
                    int32_t minArgs = info->minArgs, maxArgs = info->maxArgs;
                    BuiltInFunction* fn = registry ? registry->Lookup(e.function) : nullptr;
                    if (fn && fn->IsSupported()) {
                        minArgs = fn->MinArgs();
                        maxArgs = fn->MaxArgs();
                    }
                    if (e.argCount < minArgs || e.argCount > maxArgs) throw CsException(SheetError::Syntax);
                    if (cls == 2 && FunctionReturnClass(*info) == 1) cls = 1;
                    if (info->minArgs == info->maxArgs && minArgs == maxArgs) {
                        out.push_back(ClassCode(0x21, cls));
                        Put16(out, static_cast<uint32_t>(e.function));
                    } else {
                        out.push_back(ClassCode(0x22, cls));
                        out.push_back(static_cast<uint8_t>(e.argCount));
                        Put16(out, static_cast<uint32_t>(e.function));
                    }
                }
                break;
            default:
                break;
        }
        stack.pop_back();
    }
    formula.Tokens() = std::move(out);
    formula.Extra().clear();
}

void ParseFormulaInto(TCellFormula& formula, const CsString& text, EvaluationContext& context, NumberTextForm form,
                      FormulaParseError* error) {
    FormulaDeStringifier parser(&context, text, form);
    parser.Prepare();
    int32_t r = parser.Parse();
    if (error) *error = parser.GetError();
    if (r != 0) throw CsException(SheetError::Syntax);
    TCellFormula made;
    parser.Emit(made);
    formula = made;
}

}  // namespace VRN::TL_Engine
