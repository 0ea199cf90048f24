// Dates and times typed as text ("3/14/2024", "2024-03-14", "14-Mar-2024",
// "March 14, 2024", "13:30", "1:30:15 PM", a date then a time): read into serial
// numbers for VALUE, DATEVALUE, TIMEVALUE and cell entry.
#pragma once

#include <cstdint>
#include <string>

#include "base/core/CsString.h"

namespace VRN::TL_Engine {

class CWorkbook;
class IWorkbookStrings;

struct DateTextFields {
    bool hasDate = false;
    bool hasTime = false;
    int32_t year = 0, month = 0, day = 0;
    bool shortYear = false;  // written with one or two digits
    double secondsOfDay = 0;
    // The form the text was read in, in date-pattern letters ("M/d/yyyy h:mm a").
    std::u16string pattern;
};

// True when the whole text is a date, a time, or a date followed by a time, read
// the current locale's way: first under the locale's date and time patterns of
// every style (with 12- and 24-hour variants of the times), then in the fixed
// forms below with the day and month in the order of the locale's short dates.
bool ParseDateTimeText(const CsString& text, DateTextFields& out);
// The fixed forms alone: numeric dates with "/" (and "." where the day comes
// first), "yyyy-mm-dd", month names, times with ":" and AM or PM, elapsed hours
// beyond 24. dayFirst reads "14/3/2024" and "14.3.2024" as day, month, year;
// otherwise "3/14/2024" is month first.
bool ReadDateTimeForms(const CsString& text, DateTextFields& out, bool dayFirst);
// Whether the current locale's short date pattern puts the day before the month.
bool LocaleWritesDayFirst();

// The text's serial number under the date system: a time alone is a fraction of
// a day; a date alone before 1900 fails, and a two-digit year read as 2030 or
// later counts in the 1900s. False when the text is not a date or time.
bool TextToDateSerial(const CsString& text, int32_t dateSystem, double& serial);
// The same with the parsed parts, for callers that need to know which were given.
bool DateTextToSerial(const DateTextFields& fields, int32_t dateSystem, double& serial);

// Cell entry: the text's serial as TextToDateSerial gives it under the
// workbook's date system, and the number format (an index into the workbook's
// number-format pool) the cell takes for it: the format whose code is the
// pattern the text was read under; else, for a date with a time, the day-first
// or year-first date-time literal when the locale's short dates are written so,
// else built-in 22; a date alone built-in 14; a time alone built-in 20. -1 when
// the pool has none of them.
bool TextToDateSerialAndFormat(const CsString& text, double& serial, int32_t& numberFormat, IWorkbookStrings* strings,
                               const CWorkbook& workbook);

}  // namespace VRN::TL_Engine
