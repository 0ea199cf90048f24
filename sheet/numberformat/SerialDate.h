// Serial day numbers of the 1900 and 1904 date systems and the calendar fields
// they stand for. Serials 1 to 59 run from 1900-01-01 to 1900-02-28, 60 is
// 1900-02-28 again and 61 is 1900-03-01; the 1904 system counts from 1904-01-01.
#pragma once

#include <cstdint>

namespace VRN::TL_Engine {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t year, int month, int day);
void CivilFromDays(int64_t days, int64_t& year, int& month, int& day);

struct SerialDateTime {
    int64_t days = 0;         // since 1970-01-01
    int64_t microsOfDay = 0;  // 0 to 86399999999

    int64_t Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>(microsOfDay / 3600000000LL); }
    int Minute() const { return static_cast<int>(microsOfDay / 60000000LL % 60); }
    int Second() const { return static_cast<int>(microsOfDay / 1000000LL % 60); }
    int Microsecond() const { return static_cast<int>(microsOfDay % 1000000LL); }
    // 0 Monday to 6 Sunday.
    int DayOfWeek() const;
    void AddMicroseconds(int64_t n);
};

// The base of a serial's date system plus its whole days plus its fraction as
// microseconds (rounded half away from zero).
SerialDateTime FromSerial(double serial, int32_t dateSystem);
// Whole days and the fraction of a day between the base and the value.
double ToSerial(const SerialDateTime& value, int32_t dateSystem);

constexpr int32_t kDateSystem1904 = 1904;

}  // namespace VRN::TL_Engine
