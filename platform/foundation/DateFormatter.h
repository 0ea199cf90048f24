// Date formatters of a locale: the locale's date and time patterns by style, and
// reading and writing date text under a pattern in the GMT time zone. Backed by
// ICU beside Locale; times are seconds since 1970-01-01 00:00 GMT.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Locale.h"

namespace platform::foundation {

class DateFormatter {
public:
    enum class Style { None, Short, Medium, Long, Full };

    // The locale's pattern for a date style with a time style ("M/d/yy",
    // "h:mm a", "MMM d, y, h:mm:ss a"); empty when both are None.
    static std::u16string patternFor(const Locale& locale, Style date, Style time);

    // A formatter of the pattern in the locale. Fields out of range (month 13,
    // February 30, minute 75) are refused when reading, not carried over.
    DateFormatter(const Locale& locale, const std::u16string& pattern);
    ~DateFormatter();
    DateFormatter(DateFormatter&&) noexcept;
    DateFormatter& operator=(DateFormatter&&) noexcept;

    // False when the pattern could not be compiled; such a formatter reads nothing
    // and writes the empty text.
    bool valid() const { return m_impl != nullptr; }
    const std::u16string& pattern() const { return m_pattern; }

    // Years written with two digits fall in the hundred years from this one.
    void setTwoDigitYearStart(int year);

    struct Reading {
        double seconds;   // since 1970-01-01 00:00 GMT
        size_t consumed;  // units of the text read from the start
    };
    // Reads from the start of the text as far as the pattern goes; nullopt when
    // not even a first field reads.
    std::optional<Reading> parse(const std::u16string& text) const;
    std::u16string format(double seconds) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::u16string m_pattern;
};

}  // namespace platform::foundation
