// Number text: shortest round-trip digits of a double, rounded in decimal at the
// place a pattern asks for, written with the current locale's separators.
#include "sheet/numberformat/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/foundation/Locale.h"

namespace VRN::TL_Engine {

namespace {

// |value| = 0.digits × 10^point, digits without leading zeros ("" for zero).
struct DecimalDigits {
    std::string digits;
    int point = 0;
};

DecimalDigits ToDecimal(double value) {
    DecimalDigits d;
    value = std::fabs(value);
    if (value == 0 || !std::isfinite(value)) return d;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string text(buf, res.ptr);
    const size_t e = text.find('e');
    const std::string mantissa = text.substr(0, e);
    const int exponent = std::atoi(text.c_str() + e + 1);
    for (char c : mantissa)
        if (c != '.') d.digits.push_back(c);
    d.point = exponent + 1;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// Keeps `keep` leading digits, rounding half away from zero.
void RoundDigits(DecimalDigits& d, int keep) {
    if (keep >= static_cast<int>(d.digits.size())) return;
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
        if (i >= 0) {
            ++d.digits[i];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
}

char DigitAt(const DecimalDigits& d, int position) {  // position 0 is the first digit after the point
    const int index = position + d.point;  // index into digits
    return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[index] : '0';
}

void AppendAscii(CsString& out, const std::string& s) { out.Append(s.data(), static_cast<uint32_t>(s.size())); }

// Integer digits and `decimals` fraction digits of a value already rounded.
// A value that rounds to zero shows no minus sign.
void AppendFixedDigits(CsString& out, const DecimalDigits& d, int decimals, bool grouping, bool negative) {
    if (negative && !d.digits.empty()) out.Append(u'-');
    std::string integer;
    for (int p = -d.point; p < 0; ++p) integer.push_back(DigitAt(d, p));
    if (integer.empty()) integer = "0";
    if (grouping) {
        const char16_t sep = CurrentGroupingSeparator();
        const size_t n = integer.size();
        for (size_t i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0) out.Append(sep);
            out.Append(static_cast<char16_t>(integer[i]));
        }
    } else {
        AppendAscii(out, integer);
    }
    if (decimals > 0) {
        out.Append(CurrentDecimalSeparator());
        for (int p = 0; p < decimals; ++p) out.Append(static_cast<char16_t>(DigitAt(d, p)));
    }
}

}  // namespace

char16_t CurrentDecimalSeparator() { return platform::foundation::Locale::current().decimalSeparator(); }

char16_t CurrentGroupingSeparator() { return platform::foundation::Locale::current().groupingSeparator(); }

void AppendGeneralNumber(CsString& out, double value) {
    // Fifteen significant digits, as many as a double holds for certain, and
    // then at most fifteen decimals: 0.1 + 0.2 shows 0.3, not its last bits.
    DecimalDigits d = ToDecimal(value);
    RoundDigits(d, std::min(15, d.point + 15));
    int decimals = static_cast<int>(d.digits.size()) - d.point;
    if (decimals < 0 || d.digits.empty()) decimals = 0;  // rounded away entirely: a plain 0
    AppendFixedDigits(out, d, decimals, false, value < 0);
}

void AppendFixedNumber(CsString& out, double value, int decimals, bool grouping) {
    if (decimals < 0) decimals = 0;
    DecimalDigits d = ToDecimal(value);
    RoundDigits(d, d.point + decimals);
    AppendFixedDigits(out, d, decimals, grouping, value < 0);
}

void AppendScientificNumber(CsString& out, double value, int decimals) {
    if (decimals < 0) decimals = 0;
    DecimalDigits d = ToDecimal(value);
    int exponent = 0;
    if (!d.digits.empty()) {
        RoundDigits(d, 1 + decimals);
        exponent = d.point - 1;
    }
    if (value < 0 && !d.digits.empty()) out.Append(u'-');
    out.Append(static_cast<char16_t>(d.digits.empty() ? '0' : d.digits[0]));
    if (decimals > 0) {
        out.Append(CurrentDecimalSeparator());
        for (int i = 1; i <= decimals; ++i)
            out.Append(static_cast<char16_t>(i < static_cast<int>(d.digits.size()) ? d.digits[i] : '0'));
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    out.Append(buf);
}

namespace {

template <class Writer>
void AppendCapped(CsString& out, int decimals, Writer write) {
    CsString text;
    write(text, decimals);
    if (text.GetLength() >= 46) {
        CsString again;
        write(again, decimals - static_cast<int>(text.GetLength()) + 45);
        text = again;
        if (text.GetLength() >= 46) text.Truncate(45);
    }
    out.Append(text);
}

}  // namespace

void AppendFixedNumberCapped(CsString& out, double value, int decimals, bool grouping) {
    AppendCapped(out, decimals, [&](CsString& t, int d) { AppendFixedNumber(t, value, d, grouping); });
}

void AppendScientificNumberCapped(CsString& out, double value, int decimals) {
    AppendCapped(out, decimals, [&](CsString& t, int d) { AppendScientificNumber(t, value, d); });
}

}  // namespace VRN::TL_Engine
