// Parsing a number-format code into its sections, classifying each section, and
// choosing the section that shows a number. The renderer builds on these.
#include "sheet/numberformat/ExcelContentFormat.h"

namespace VRN::TL_Engine {

namespace {

bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

bool IsTimeLetter(char16_t c) {
    return c == u'h' || c == u'm' || c == u's' || c == u'H' || c == u'M' || c == u'S';
}

// Index of the colour a bracket's leading letters name, or -1.
int32_t ColorIndexOfName(const char16_t* units, uint32_t count) {
    static const char* const kNames[8] = {"black", "white", "red", "green", "blue", "yellow", "magenta", "cyan"};
    char word[12] = {};
    uint32_t n = 0;
    while (n < count && n < 11 && IsAsciiLetter(units[n])) {
        char16_t c = units[n];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        word[n++] = static_cast<char>(c);
    }
    for (int32_t i = 0; i < 8; ++i) {
        const char* name = kNames[i];
        uint32_t k = 0;
        while (name[k] && k < n && name[k] == word[k]) ++k;
        if (!name[k] && k == n) return i;
    }
    return -1;
}

}  // namespace

bool ExcelContentFormatCondition::Holds(double x) const {
    switch (m_nKind) {
        case kEqual: return x == m_threshold;
        case kLess: return x < m_threshold;
        case kGreater: return x > m_threshold;
        case kLessEqual: return x <= m_threshold;
        case kGreaterEqual: return x >= m_threshold;
        case kNotEqual: return x != m_threshold;
        default: return false;
    }
}

ExcelContentFormatClause::~ExcelContentFormatClause() {
    delete m_pCondition;
    delete m_pColor;
}

void ExcelContentFormatClause::SetCondition(ExcelContentFormatCondition* condition) {
    if (condition != m_pCondition) delete m_pCondition;
    m_pCondition = condition;
}

void ExcelContentFormatClause::SetColor(ExcelContentFormatColor* color) {
    if (color != m_pColor) delete m_pColor;
    m_pColor = color;
}

void ExcelContentFormatClause::SetText(const CsString& text) {
    m_text = text;
    Classify();
}

void ExcelContentFormatClause::Classify() {
    m_nKind = kUnclassified;
    m_nNumberStyle = kNoStyle;
    m_nDateTimeStyle = kNoDateTime;
    const uint32_t n = m_text.GetLength();
    const char16_t* s = m_text.GetString();
    if (n == 0) {
        m_nKind = kEmpty;
        return;
    }
    if (m_text.Equals("General") || m_text.Equals("GENERAL")) {
        m_nKind = kGeneral;
        return;
    }
    bool datePart = false, timePart = false, quotedDollar = false;
    for (uint32_t i = 0; i < n; ++i) {
        const char16_t c = s[i];
        switch (c) {
            case u'"':
                for (++i; i < n && s[i] != u'"'; ++i)
                    if (s[i] == u'$') quotedDollar = true;
                break;
            case u'#': case u'0': case u'?':
                if (m_nKind != kDateTime) m_nKind = kNumber;
                if (m_nNumberStyle == kNoStyle) m_nNumberStyle = kDigits;
                break;
            case u'$': m_nNumberStyle = kCurrency; break;
            case u'%': m_nNumberStyle = kPercent; break;
            case u'E': case u'e': m_nNumberStyle = kScientific; break;
            case u'/': m_nNumberStyle = kFraction; break;
            case u'*': case u'_': ++i; break;
            case u'@': m_nKind = kText; i = n; break;
            case u'D': case u'd': case u'Y': case u'y': m_nKind = kDateTime; datePart = true; break;
            case u'H': case u'h': case u'S': case u's': m_nKind = kDateTime; timePart = true; break;
            case u'M': case u'm': m_nKind = kDateTime; break;
            case u'[':
                if (i + 2 < n && s[i + 1] == u'$' && s[i + 2] != u'-') {
                    m_nKind = kNumber;
                    m_nNumberStyle = kCurrency;
                    i = n;
                    break;
                }
                if (i + 1 < n && IsTimeLetter(s[i + 1])) {
                    m_nKind = kDateTime;
                    timePart = true;
                }
                while (i < n && s[i] != u']') ++i;
                break;
            default: break;
        }
    }
    if (m_nKind == kDateTime) {
        if (timePart) m_nDateTimeStyle = kTimeOnly;
        if (datePart) m_nDateTimeStyle = m_nDateTimeStyle == kTimeOnly ? kDateAndTime : kDateOnly;
    } else if (m_nKind == kNumber && m_nNumberStyle == kDigits && quotedDollar) {
        m_nNumberStyle = kCurrency;
    }
}

ExcelContentFormat::~ExcelContentFormat() { FreeSections(); }

void ExcelContentFormat::SetCode(const CsString& code) {
    FreeSections();
    m_code = code;
}

void ExcelContentFormat::SetIdAndCode(int32_t id, const CsString& code) {
    FreeSections();
    m_nId = id;
    m_code.Append(code);
}

void ExcelContentFormat::FreeSections() const {
    for (ExcelContentFormatClause*& s : m_sections) {
        delete s;
        s = nullptr;
    }
    m_nTextSection = -1;
}

void ExcelContentFormat::Parse() const {
    FreeSections();
    const uint32_t len = m_code.GetLength();
    const char16_t* s = m_code.GetString();
    CsString text;
    ExcelContentFormatColor* pendingColor = nullptr;
    int32_t n = 0;

    auto closeSection = [&](bool last) {
        auto* clause = new ExcelContentFormatClause();
        clause->SetColor(pendingColor);
        pendingColor = nullptr;
        if (n <= 2 || last) {
            clause->SetText(text);
            const int32_t kind = clause->GetKind();
            if (kind == ExcelContentFormatClause::kGeneral || kind == ExcelContentFormatClause::kText ||
                (last && n == 3))
                m_nTextSection = n;
            delete m_sections[n];
            m_sections[n] = clause;
            if (!last) ++n;
        } else {
            delete clause;
        }
        text.Empty();
    };

    uint32_t i = 0;
    while (i < len) {
        const char16_t c = s[i];
        if (c == u'"') {
            uint32_t end = i + 1;
            while (end < len && s[end] != u'"') ++end;
            const uint32_t stop = end < len ? end + 1 : len;
            text.Append(s + i, stop - i);
            i = stop;
        } else if (c == u'*' || c == u'_') {
            const uint32_t count = i + 1 < len ? 2 : 1;
            text.Append(s + i, count);
            i += count;
        } else if (c == u';') {
            closeSection(false);
            ++i;
        } else if (c == u'[') {
            uint32_t close = i + 1;
            while (close < len && s[close] != u']') ++close;
            const uint32_t stop = close < len ? close + 1 : len;
            const uint32_t d = close - i;
            const char16_t c1 = i + 1 < len ? s[i + 1] : 0;
            const bool closed = close < len;
            if (c1 == u'$' || c1 == u'<' || c1 == u'=' || c1 == u'>') {
                text.Append(s + i, stop - i);
            } else if (closed && IsTimeLetter(c1) && (d == 2 || (d == 3 && s[i + 2] == c1))) {
                text.Append(s + i, stop - i);
            } else {
                const int32_t color = ColorIndexOfName(s + i + 1, close - i - 1);
                if (color >= 0) {
                    delete pendingColor;
                    pendingColor = new ExcelContentFormatColor(color);
                }
            }
            i = stop;
        } else {
            text.Append(c);
            ++i;
        }
    }
    closeSection(true);
}

const ExcelContentFormatClause* ExcelContentFormat::GetSection(int index) const {
    EnsureParsed();
    return index >= 0 && index < 4 ? m_sections[index] : nullptr;
}

int32_t ExcelContentFormat::GetTextSectionIndex() const {
    EnsureParsed();
    return m_nTextSection;
}

const ExcelContentFormatClause* ExcelContentFormat::GetTextSection() const {
    EnsureParsed();
    return m_nTextSection >= 0 ? m_sections[m_nTextSection] : nullptr;
}

bool ExcelContentFormat::HasTextSection() const { return GetTextSectionIndex() >= 0; }

bool ExcelContentFormat::HasNumberSections() const { return GetTextSectionIndex() != 0; }

int32_t ExcelContentFormat::GetNumberSectionCount() const {
    EnsureParsed();
    if (m_nTextSection >= 0) return m_nTextSection;
    if (m_sections[2]) return 3;
    if (m_sections[1]) return 2;
    return m_sections[0] ? 1 : 0;
}

bool ExcelContentFormat::GetDateTimeKind(int32_t& style) const {
    EnsureParsed();
    if (m_sections[0]->GetKind() == ExcelContentFormatClause::kDateTime) {
        style = m_sections[0]->GetDateTimeStyle();
        return true;
    }
    style = -1;
    return false;
}

bool ExcelContentFormat::IsDateTime() const {
    EnsureParsed();
    return m_sections[0]->GetKind() == ExcelContentFormatClause::kDateTime;
}

const ExcelContentFormatClause* ExcelContentFormat::GetSectionForNumber(double x) const {
    const int32_t n = GetNumberSectionCount();
    if (n < 2) return m_sections[0];
    const ExcelContentFormatClause* first = m_sections[0];
    if (first->GetCondition() ? first->GetCondition()->Holds(x) : (n == 2 ? x >= 0 : x > 0)) return first;
    const ExcelContentFormatClause* second = m_sections[1];
    if (second->GetCondition() ? second->GetCondition()->Holds(x) : x < 0) return second;
    return n == 3 ? m_sections[2] : nullptr;
}

bool IsDateFormat(const ExcelContentFormat& format) { return format.IsDateTime(); }

bool FormatCodeHasAmPm(const CsString& text) {
    const uint32_t n = text.GetLength();
    const char16_t* s = text.GetString();
    for (uint32_t i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c == u'"') {
            for (++i; i < n && s[i] != u'"'; ++i) {
            }
        } else if (c == u'*' || c == u'_') {
            ++i;
        } else if (c == u'A') {
            uint32_t j = i + 1;
            if (j < n && s[j] == u'M') ++j;
            if (j + 1 < n && s[j] == u'/' && s[j + 1] == u'P') return true;
        }
    }
    return false;
}

}  // namespace VRN::TL_Engine
