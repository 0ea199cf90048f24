// The converters' reading and formatting over the engine string helpers; no
// converter fails: unreadable text gives 0, 0.0 or false.
#include "ooxml/runtime/OxValueConverters.h"

#include "base/core/lmstringHelpers.h"

namespace VRN::OfficeOpenXML {

namespace {

uint32_t ReadUnsigned(const lmstring& text, int base) {
    uint32_t value = 0;
    int32_t consumed = 0;
    return ParseStringInteger(text, value, consumed, base) ? value : 0;
}

int32_t ReadSigned(const lmstring& text) {
    int32_t value = 0;
    int32_t consumed = 0;
    return ParseStringInt32(text, value, consumed) ? value : 0;
}

bool SameName(const lmstring& text, const char32_t* name) {
    size_t i = 0;
    for (; name[i] != 0; ++i) {
        if (i >= text.size() || static_cast<char32_t>(text[i]) != name[i]) return false;
    }
    return i == text.size();
}

}  // namespace

bool ParseBoolean(const lmstring& text) { return text == u"1" || text == u"true" || text == u"on"; }

uint32_t ParseEnumValue(const lmstring& text, const char32_t* const* names, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (SameName(text, names[i])) return static_cast<uint32_t>(i);
    }
    return 0;
}

lmstring FormatEnumValue(uint32_t value, const char32_t* const* names, size_t count) {
    lmstring out;
    if (value >= count) return out;
    for (const char32_t* c = names[value]; *c; ++c) out.push_back(static_cast<char16_t>(*c));
    return out;
}

lmstring DescriptorConverter<int>::ToString(int value) {
    lmstring s;
    AppendInt(s, value);
    return s;
}
int DescriptorConverter<int>::FromString(const lmstring& text) { return ReadSigned(text); }

lmstring DescriptorConverter<signed char>::ToString(signed char value) { return DescriptorConverter<int>::ToString(value); }
signed char DescriptorConverter<signed char>::FromString(const lmstring& text) {
    return static_cast<signed char>(static_cast<uint8_t>(static_cast<uint32_t>(ReadSigned(text)) & 0xFFu));
}

lmstring DescriptorConverter<unsigned int>::ToString(unsigned int value) {
    lmstring s;
    AppendUnsignedNumber(s, value, 10);
    return s;
}
unsigned int DescriptorConverter<unsigned int>::FromString(const lmstring& text) { return ReadUnsigned(text, 10); }

lmstring DescriptorConverter<unsigned char>::ToString(unsigned char value) {
    return DescriptorConverter<unsigned int>::ToString(value);
}
unsigned char DescriptorConverter<unsigned char>::FromString(const lmstring& text) {
    return static_cast<unsigned char>(ReadUnsigned(text, 10) & 0xFFu);
}

lmstring DescriptorConverter<double>::ToString(double value) {
    lmstring s;
    AppendDouble(s, value);
    return s;
}
double DescriptorConverter<double>::FromString(const lmstring& text) {
    double value = 0.0;
    int32_t consumed = 0;
    return ParseStringDouble(text, value, consumed) ? value : 0.0;
}

lmstring DescriptorConverter<bool>::ToString(bool value) { return lmstring(value ? u"1" : u"0"); }
bool DescriptorConverter<bool>::FromString(const lmstring& text) { return ParseBoolean(text); }

template <int N>
lmstring HexDescriptorConverter<N>::ToString(uint32_t value) {
    lmstring s;
    AppendUnsignedPadded(s, value, N, 16);
    return s;
}

template <int N>
uint32_t HexDescriptorConverter<N>::FromString(const lmstring& text) {
    uint32_t value = ReadUnsigned(text, 16);
    if constexpr (N == 4) return value & 0xFFFFu;
    if constexpr (N == 2) return value & 0xFFu;
    return value;
}

template struct HexDescriptorConverter<8>;
template struct HexDescriptorConverter<6>;
template struct HexDescriptorConverter<4>;
template struct HexDescriptorConverter<2>;

bool BooleanEqualsDefault(const lmstring& formatted, const char16_t* defaultText) {
    return ParseBoolean(formatted) == ParseBoolean(lmstring(defaultText));
}

bool DoubleEqualsDefault(const lmstring& formatted, const char16_t* defaultText) {
    const lmstring def(defaultText);
    const bool aNan = def == u"NaN";
    const bool bNan = formatted == u"NaN";
    if (aNan || bNan) return aNan && bNan;
    const double a = DescriptorConverter<double>::FromString(def);
    const double b = DescriptorConverter<double>::FromString(formatted);
    return a - 2.22045e-16 < b && b < a + 2.22045e-16;
}

}  // namespace VRN::OfficeOpenXML
