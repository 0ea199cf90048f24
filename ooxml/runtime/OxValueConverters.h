// Value converters between the text of attributes and leaf elements and the values
// builders receive and generators supply; enumerations convert through their name tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "base/core/lmstring.h"

namespace VRN::OfficeOpenXML {

// "1", "true" and "on" are true, compared exactly; everything else is false.
bool ParseBoolean(const lmstring& text);

// The position of the first name equal to the whole text, 0 when none is.
uint32_t ParseEnumValue(const lmstring& text, const char32_t* const* names, size_t count);
// The name at `value`, or the empty text past the table.
lmstring FormatEnumValue(uint32_t value, const char32_t* const* names, size_t count);

// The value-name table of an enumeration; every generated ST_X::Values has one,
// found through argument-dependent lookup of OxEnumNames(ST_X::Values).
struct EnumNameTable {
    const char32_t* const* names;
    size_t count;
};

template <class T, class Enable = void>
struct DescriptorConverter;

template <>
struct DescriptorConverter<int> {
    static lmstring ToString(int value);
    static int FromString(const lmstring& text);
};

template <>
struct DescriptorConverter<signed char> {
    static lmstring ToString(signed char value);
    static signed char FromString(const lmstring& text);
};

template <>
struct DescriptorConverter<unsigned int> {
    static lmstring ToString(unsigned int value);
    static unsigned int FromString(const lmstring& text);
};

template <>
struct DescriptorConverter<unsigned char> {
    static lmstring ToString(unsigned char value);
    static unsigned char FromString(const lmstring& text);
};

template <>
struct DescriptorConverter<double> {
    static lmstring ToString(double value);
    static double FromString(const lmstring& text);
};

template <>
struct DescriptorConverter<bool> {
    static lmstring ToString(bool value);
    static bool FromString(const lmstring& text);
};

template <>
struct DescriptorConverter<const lmstring&> {
    static const lmstring& ToString(const lmstring& value) { return value; }
    static const lmstring& FromString(const lmstring& text) { return text; }
};

template <>
struct DescriptorConverter<lmstring> : DescriptorConverter<const lmstring&> {};

template <class E>
struct DescriptorConverter<E, std::enable_if_t<std::is_enum_v<E>>> {
    static lmstring ToString(E value) {
        EnumNameTable table = OxEnumNames(value);
        return FormatEnumValue(static_cast<uint32_t>(value), table.names, table.count);
    }
    static E FromString(const lmstring& text) {
        EnumNameTable table = OxEnumNames(E{});
        return static_cast<E>(ParseEnumValue(text, table.names, table.count));
    }
};

// Hexadecimal fields of N digits (8, 6, 4 or 2): upper-case, zero-padded; reading
// keeps the low bits the width holds (all 32 for 8 and 6 digits).
template <int N>
struct HexDescriptorConverter {
    static_assert(N == 8 || N == 6 || N == 4 || N == 2, "hexadecimal fields are 8, 6, 4 or 2 digits");
    static lmstring ToString(uint32_t value);
    static uint32_t FromString(const lmstring& text);
};

// Whether a formatted attribute value equals its schema default: booleans after
// ParseBoolean, doubles within 2.22045e-16 ("NaN" equal only to "NaN"), anything
// else unit by unit.
bool BooleanEqualsDefault(const lmstring& formatted, const char16_t* defaultText);
bool DoubleEqualsDefault(const lmstring& formatted, const char16_t* defaultText);
inline bool TextEqualsDefault(const lmstring& formatted, const char16_t* defaultText) {
    return formatted == defaultText;
}

}  // namespace VRN::OfficeOpenXML
