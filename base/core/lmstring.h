// The engines' string: a standard string of UTF-16 code units. Positions in text
// are unit indexes throughout the engines.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

class lmstring : public std::u16string {
public:
    using std::u16string::basic_string;
    lmstring() = default;
    lmstring(const std::u16string& s) : std::u16string(s) {}
    lmstring(std::u16string&& s) noexcept : std::u16string(std::move(s)) {}

    // One unit per byte, the unit's value being the byte's unsigned value (so
    // 0x80-0xFF become U+0080-U+00FF); stops at the first NUL; null gives "".
    lmstring(const char* s) {
        if (!s) return;
        for (; *s; ++s) push_back(static_cast<char16_t>(static_cast<unsigned char>(*s)));
    }
};

template <>
struct std::hash<lmstring> {
    size_t operator()(const lmstring& s) const noexcept { return std::hash<std::u16string>()(s); }
};
