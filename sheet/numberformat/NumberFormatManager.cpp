// Number-format code utilities over plain UTF-16 units; rendering goes through
// the number-format renderer with a string table and context of its own.
#include "sheet/numberformat/NumberFormatManager.h"

#include <memory>

#include "sheet/engine/Pools.h"
#include "sheet/numberformat/ExcelContentFormat.h"
#include "sheet/numberformat/NumberFormatRenderer.h"

namespace VRN::TL_Engine {

namespace {

bool StartsWith(const CsString& s, const char16_t* prefix) {
    uint32_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= s.GetLength() || s.At(i) != prefix[i]) return false;
    return true;
}

bool EndsWith(const CsString& s, const char16_t* suffix) {
    uint32_t n = 0;
    while (suffix[n]) ++n;
    if (s.GetLength() < n) return false;
    for (uint32_t i = 0; i < n; ++i)
        if (s.At(s.GetLength() - n + i) != suffix[i]) return false;
    return true;
}

CsString Sub(const CsString& s, uint32_t from, uint32_t to) {
    if (from >= to || from >= s.GetLength()) return CsString();
    return CsString(s.GetString() + from, std::min(to, s.GetLength()) - from);
}

}  // namespace

void NumberFormatManager::ApplyDecimalPrecision(CsString& code, int32_t places) {
    if (places <= 0) return;
    code.Append(u'.');
    for (int32_t i = 0; i < places; ++i) code.Append(u'0');
}

void NumberFormatManager::ApplyNegativeStyle(int32_t style, CsString& code) {
    const CsString f = code;
    switch (style) {
        case kRed: code.Append(u";[Red]"); code.Append(f); break;
        case kParentheses: code.Append(u"_);("); code.Append(f); code.Append(u')'); break;
        case kRedParentheses: code.Append(u"_);[Red]("); code.Append(f); code.Append(u')'); break;
        default: break;
    }
}

void NumberFormatManager::GetSections(const CsString& code, std::vector<CsString>& sections) {
    sections.clear();
    uint32_t pos = 0;
    while (sections.size() < 4) {
        const int32_t semicolon = pos < code.GetLength() ? code.Find(u';', pos) : -1;
        if (semicolon < 0) break;
        sections.push_back(Sub(code, pos, static_cast<uint32_t>(semicolon)));
        pos = static_cast<uint32_t>(semicolon) + 1;
    }
    if (pos < code.GetLength()) sections.push_back(Sub(code, pos, code.GetLength()));
}

uint32_t NumberFormatManager::ParseDecimalPrecision(const CsString& code) {
    const int32_t point = code.Find(u'.');
    if (point < 0) return 0;
    uint32_t n = 0;
    for (uint32_t i = static_cast<uint32_t>(point) + 1; i < code.GetLength() && code.At(i) == u'0'; ++i) ++n;
    return n;
}

bool NumberFormatManager::ParseUseThousandSeparator(const CsString& code) {
    return code.Find(u'#') >= 0 || code.Find(u',') >= 0;
}

int32_t NumberFormatManager::ParseNegativeStyle(const CsString& code) {
    std::vector<CsString> sections;
    GetSections(code, sections);
    if (sections.size() != 2) return kMinus;
    const CsString& p = sections[0];
    const CsString& m = sections[1];
    const bool red = m.GetLength() >= 5 && StartsWith(m, u"[Red]");
    int32_t e = -1;
    if (m.GetLength() > 0 && m.At(0) == u'[') e = m.Find(u']');
    const uint32_t after = static_cast<uint32_t>(e + 1);  // first unit after the bracket, 0 without one
    if (p.GetLength() >= 2 && EndsWith(p, u"_)")) {
        if (m.GetLength() >= static_cast<uint32_t>(e + 5) && m.At(after) == u'\\' && m.At(after + 1) == u'(' &&
            EndsWith(m, u"\\)"))
            return red ? kRedParentheses : kParentheses;
        if (m.GetLength() >= static_cast<uint32_t>(e + 3) && m.At(after) == u'(' && EndsWith(m, u")"))
            return red ? kRedParentheses : kParentheses;
    }
    return red ? kRed : kMinus;
}

CsString* NumberFormatManager::ParseCurrencySymbol(const CsString& code) {
    std::vector<CsString> sections;
    GetSections(code, sections);
    if (sections.empty()) return new CsString();
    const CsString& p = sections[0];
    if ((p.GetLength() >= 3 && StartsWith(p, u"\"$\"")) || (p.GetLength() >= 6 && StartsWith(p, u"_(\"$\"*")))
        return new CsString(u"$");
    uint32_t start = 0;
    while (start < p.GetLength() && p.At(start) != u'[' && p.At(start) != u'$') ++start;
    if (start == p.GetLength()) return new CsString(u"$");
    const int32_t close = p.Find(u']', start);
    const uint32_t end = close < 0 ? p.GetLength() : static_cast<uint32_t>(close) + 1;
    return new CsString(Sub(p, start, end));
}

namespace {

CsString* Render(const TCellValue& value, const CsString& code, TL_StringTable& strings) {
    FormatRenderContext context;
    context.dateSystem = 1900;
    context.strings = &strings;
    ExcelContentFormat format(0, code);
    FormattedText text = formatValueWithFormatCode(context, value, format, false);
    return new CsString(text ? *text : CsString());
}

}  // namespace

CsString* NumberFormatManager::FormatNumber(double value, const CsString& code) {
    TL_StringTable strings;
    return Render(TCellValue::Number(value), code, strings);
}

CsString* NumberFormatManager::FormatString(const CsString& text, const CsString& code) {
    TL_StringTable strings;
    const int32_t index = strings.AddString(new CsString(text));
    return Render(TCellValue::String(index), code, strings);
}

void NumberFormatManager::ApplyAccountingFormat(CsString&, int32_t) {}

void NumberFormatManager::GetFormatShortForm(int32_t) const {}

}  // namespace VRN::TL_Engine
