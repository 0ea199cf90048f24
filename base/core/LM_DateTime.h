// Date and time of day as OOXML writes them in xsd:dateTime text (dates of tracked
// changes and comments): parsing, formatting, the current time and ordering.
#pragma once

#include <cstdint>

#include "base/core/lmstring.h"

namespace VRN {

class LM_DateTime {
public:
    LM_DateTime() = default;
    LM_DateTime(int32_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second,
                uint32_t fraction, int8_t zoneHour, int8_t zoneMinute)
        : m_year(year), m_month(month), m_day(day), m_hour(hour), m_minute(minute), m_second(second),
          m_microsecond(fraction), m_zoneHour(zoneHour), m_zoneMinute(zoneMinute) {}

    void Clear() { *this = LM_DateTime(); }

    // Stores the fields after clearing those below the precision: 1 the fraction,
    // 2 also the second, 3 the minute, 4 the hour, 5 the day, 6 the month.
    // Precision 0 or above 6 keeps everything.
    void Set(int32_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second,
             uint32_t fraction, int8_t zoneHour, int8_t zoneMinute, int precision);

    // Local wall-clock time in whole seconds, no zone, cleared below the precision.
    // New revisions and comments are stamped with precision 2 (whole minutes).
    static LM_DateTime Now(int precision);

    // Reads "YYYY-MM-DDThh:mm:ss" with an optional fraction and zone. Fails only
    // when one of the six date and time fields is missing; value is then untouched.
    static bool Parse(const lmstring& text, LM_DateTime& value);
    // Appends the xsd:dateTime text of the value; the fraction is written with
    // trailing zeros removed, a zero zone as Z. Always true.
    static bool Format(const LM_DateTime& value, lmstring& text);

    int32_t Year() const { return m_year; }
    uint8_t Month() const { return m_month; }
    uint8_t Day() const { return m_day; }
    uint8_t Hour() const { return m_hour; }
    uint8_t Minute() const { return m_minute; }
    uint8_t Second() const { return m_second; }
    uint32_t Microsecond() const { return m_microsecond; }
    int8_t ZoneHour() const { return m_zoneHour; }
    int8_t ZoneMinute() const { return m_zoneMinute; }

    // Ordered by year, month, day, hour and minute (each with its zone offset
    // added), then fraction; seconds do not take part, so values that differ only
    // in their seconds are equal.
    friend bool operator<(const LM_DateTime& a, const LM_DateTime& b);
    friend bool operator==(const LM_DateTime& a, const LM_DateTime& b) { return !(a < b) && !(b < a); }
    // True when any field differs, seconds included.
    friend bool operator!=(const LM_DateTime& a, const LM_DateTime& b);

    int32_t m_year = 0;
    uint8_t m_month = 0;
    uint8_t m_day = 0;
    uint8_t m_hour = 0;
    uint8_t m_minute = 0;
    uint8_t m_second = 0;
    uint32_t m_microsecond = 0;
    int8_t m_zoneHour = 0;
    int8_t m_zoneMinute = 0;
};

}  // namespace VRN

// Appends each byte of [first, last) to text as one unit of the same value.
void AppendNarrowText(const char* first, const char* last, lmstring& text);
