// Hex and UTF-8 helpers shared by the cryptography tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <utf8cpp/utf8.h>

inline std::string ToHex(const uint8_t* bytes, size_t n) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s.push_back(kDigits[bytes[i] >> 4]);
        s.push_back(kDigits[bytes[i] & 15]);
    }
    return s;
}

inline std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

inline std::u16string FromUtf8(const std::string& s) {
    std::u16string units;
    utf8::utf8to16(s.begin(), s.end(), std::back_inserter(units));
    return units;
}
