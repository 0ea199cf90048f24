// Dates and times typed as text ("3/14/2024", "2024-03-14", "14-Mar-2024",
// "March 14, 2024", "13:30", "1:30:15 PM", a date then a time): read into serial
// numbers for VALUE, DATEVALUE and TIMEVALUE.
#pragma once

#include <cstdint>
#include <string>

#include "base/core/CsString.h"

namespace VRN::TL_Engine {

struct DateTextFields {
    bool hasDate = false;
    bool hasTime = false;
    int32_t year = 0, month = 0, day = 0;
    bool shortYear = false;  // written with one or two digits
    double secondsOfDay = 0;
    // The form the text was read in, in date-pattern letters ("M/d/yyyy h:mm a").
    std::u16string pattern;
};

// True when the whole text is a date, a time, or a date followed by a time.
// dayFirst reads "14/3/2024" and "14.3.2024" as day, month, year, as the
// locales that write the day first do; otherwise "3/14/2024" is month first.
bool ParseDateTimeText(const CsString& text, DateTextFields& out, bool dayFirst = false);

// The text's serial number under the date system: a time alone is a fraction of
// a day; a date alone before 1900 fails, and a two-digit year read as 2030 or
// later counts in the 1900s. False when the text is not a date or time.
bool TextToDateSerial(const CsString& text, int32_t dateSystem, double& serial);
// The same with the parsed parts, for callers that need to know which were given.
bool DateTextToSerial(const DateTextFields& fields, int32_t dateSystem, double& serial);

}  // namespace VRN::TL_Engine
