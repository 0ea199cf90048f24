// Calendar arithmetic of serial day numbers: civil dates by day count, and the
// bases of the two date systems with the 1900 system's short February.
#include "sheet/numberformat/SerialDate.h"

#include <cmath>

namespace VRN::TL_Engine {

int64_t DaysFromCivil(int64_t y, int m, int d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = yoe + era * 400 + (month <= 2);
}

int64_t SerialDateTime::Year() const {
    int64_t y;
    int m, d;
    CivilFromDays(days, y, m, d);
    return y;
}

int SerialDateTime::Month() const {
    int64_t y;
    int m, d;
    CivilFromDays(days, y, m, d);
    return m;
}

int SerialDateTime::Day() const {
    int64_t y;
    int m, d;
    CivilFromDays(days, y, m, d);
    return d;
}

int SerialDateTime::DayOfWeek() const {
    // 1970-01-01 was a Thursday (3 when Monday is 0).
    const int64_t w = (days + 3) % 7;
    return static_cast<int>(w < 0 ? w + 7 : w);
}

void SerialDateTime::AddMicroseconds(int64_t n) {
    constexpr int64_t kDay = 86400000000LL;
    int64_t total = microsOfDay + n;
    int64_t carry = total / kDay;
    total %= kDay;
    if (total < 0) {
        total += kDay;
        --carry;
    }
    days += carry;
    microsOfDay = total;
}

namespace {

int64_t BaseDays(int32_t dateSystem, bool before61) {
    if (dateSystem == kDateSystem1904) return DaysFromCivil(1904, 1, 1);
    return before61 ? DaysFromCivil(1899, 12, 31) : DaysFromCivil(1899, 12, 30);
}

}  // namespace

SerialDateTime FromSerial(double serial, int32_t dateSystem) {
    SerialDateTime v;
    // Callers range-check serials; a value no calendar holds reads as day zero.
    if (!(std::fabs(serial) < 1e12)) serial = 0;
    const double whole = std::floor(serial);
    v.days = BaseDays(dateSystem, serial < 60) + static_cast<int64_t>(whole);
    v.AddMicroseconds(std::llround((serial - whole) * 86400000000.0));
    return v;
}

double ToSerial(const SerialDateTime& value, int32_t dateSystem) {
    const bool before = dateSystem != kDateSystem1904 && value.days < DaysFromCivil(1900, 3, 1);
    const int64_t base = BaseDays(dateSystem, before);
    return static_cast<double>(value.days - base) + static_cast<double>(value.microsOfDay) / 86400000000.0;
}

}  // namespace VRN::TL_Engine
