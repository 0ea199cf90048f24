// The current locale: decimal, grouping and list separators, the currency symbol,
// and text comparison and search that ignore case (and diacritics and width),
// backed by ICU. Settable so tests and the application pick one; "en_US" until set.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace platform::foundation {

class Locale {
public:
    // A locale by identifier ("en_US", "de_DE", "fr_FR"); an unknown one gets
    // ICU's root data.
    explicit Locale(const std::string& identifier);

    static Locale current();
    static void setCurrent(const Locale& locale);

    const std::string& identifier() const { return m_id; }
    char16_t decimalSeparator() const { return m_decimal; }
    char16_t groupingSeparator() const { return m_grouping; }
    // ";" where the decimal separator is ",", else ",".
    char16_t listSeparator() const { return m_decimal == u',' ? u';' : u','; }
    const std::u16string& currencySymbol() const { return m_currency; }

    // The simple case mapping of one UTF-16 unit, the same in every locale:
    // letters beyond ASCII map too, a unit without a one-unit mapping (a
    // surrogate half, the sharp s in upper case) stays as it is.
    static char16_t upperCaseUnit(char16_t unit);
    static char16_t lowerCaseUnit(char16_t unit);

    // Negative, 0 or positive; letter case folded, nothing else ignored.
    static int compareIgnoringCase(const std::u16string& a, const std::u16string& b);
    // Negative, 0 or positive under this locale's collation, ignoring case,
    // diacritics and width.
    int compareLoosely(const std::u16string& a, const std::u16string& b) const;

    struct Match {
        size_t start;
        size_t end;  // one past the last unit
    };
    // First occurrence of pattern in text, ignoring case and diacritics, with
    // composed and decomposed forms equal; nullopt when absent or pattern empty.
    std::optional<Match> find(const std::u16string& text, const std::u16string& pattern) const;

private:
    std::string m_id;
    char16_t m_decimal = u'.';
    char16_t m_grouping = u',';
    std::u16string m_currency;
};

}  // namespace platform::foundation
