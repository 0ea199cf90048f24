// The platform-string conversions, over utfcpp; lone surrogates and invalid
// bytes are handled here before utfcpp sees the text, so it never throws.
#include "base/core/PlatformString.h"

#include <iterator>
#include <utf8cpp/utf8.h>

namespace {

bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
bool IsScalarValue(char32_t c) { return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

// Code points of UTF-16 units, '?' for a unit of a broken pair.
template <typename Sink>
void EachCodePoint(const lmstring& s, Sink sink) {
    for (size_t i = 0; i < s.size(); ++i) {
        const char32_t u = s[i];
        if (IsHighSurrogate(u) && i + 1 < s.size() && IsLowSurrogate(s[i + 1])) {
            sink(0x10000 + ((u - 0xD800) << 10) + (s[i + 1] - 0xDC00));
            ++i;
        } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
            sink(U'?');
        } else {
            sink(u);
        }
    }
}

// Valid UTF-8 with every invalid sequence replaced by '?'.
std::string RepairUtf8(std::string_view s) {
    if (utf8::is_valid(s.begin(), s.end())) return std::string(s);
    std::string out;
    utf8::replace_invalid(s.begin(), s.end(), std::back_inserter(out), U'?');
    return out;
}

template <typename Char>
std::optional<std::string> FromCodePoints(std::basic_string_view<Char> s) {
    std::string out;
    out.reserve(s.size());
    for (Char c : s) {
        const char32_t cp = static_cast<char32_t>(c);
        if (!IsScalarValue(cp)) return std::nullopt;
        utf8::append(cp, std::back_inserter(out));
    }
    return out;
}

}  // namespace

lmstring LmstringFromPlatformString(std::string_view platformString) {
    if (platformString.empty() || !utf8::is_valid(platformString.begin(), platformString.end())) return {};
    lmstring out;
    out.reserve(platformString.size());
    utf8::unchecked::utf8to16(platformString.begin(), platformString.end(), std::back_inserter(out));
    return out;
}

std::string PlatformStringFromLmstring(const lmstring& s) {
    std::string out;
    out.reserve(s.size());
    EachCodePoint(s, [&out](char32_t cp) { utf8::unchecked::append(cp, std::back_inserter(out)); });
    return out;
}

std::string StlStringFromPlatformString(std::string_view platformString) { return RepairUtf8(platformString); }

std::optional<std::string> PlatformStringFromStlString(std::string_view s) {
    const size_t nul = s.find('\0');
    if (nul != std::string_view::npos) s = s.substr(0, nul);
    if (!utf8::is_valid(s.begin(), s.end())) return std::nullopt;
    return std::string(s);
}

std::u32string StlWstringFromPlatformString(std::string_view platformString) {
    const std::string valid = RepairUtf8(platformString);
    std::u32string out;
    out.reserve(valid.size());
    utf8::unchecked::utf8to32(valid.begin(), valid.end(), std::back_inserter(out));
    return out;
}

std::wstring StlWideStringFromPlatformString(std::string_view platformString) {
    static_assert(sizeof(wchar_t) == 4, "wide strings here hold one code point per element");
    const std::u32string points = StlWstringFromPlatformString(platformString);
    return std::wstring(points.begin(), points.end());
}

std::optional<std::string> PlatformStringFromStlWstring(std::u32string_view s) { return FromCodePoints(s); }

std::optional<std::string> PlatformStringFromStlWstring(std::wstring_view s) { return FromCodePoints(s); }

std::u32string StlWstringFromLmstring(const lmstring& s) {
    std::u32string out;
    out.reserve(s.size());
    EachCodePoint(s, [&out](char32_t cp) { out.push_back(cp); });
    return out;
}

lmstring LmstringFromStlWstring(std::u32string_view s) {
    lmstring out;
    out.reserve(s.size());
    for (char32_t cp : s) {
        if (!IsScalarValue(cp)) return {};
        if (cp >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}
