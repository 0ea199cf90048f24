// DATE, TIME and the date-part functions over serial day numbers, and the
// annuity functions PV, FV, PMT, NPER, IPMT and PPMT.
#include <algorithm>
#include <climits>
#include <cmath>

#include "sheet/engine/ISpreadSheet.h"
#include "sheet/engine/SheetErrors.h"
#include "sheet/engine/Workbook.h"
#include "sheet/functions/FunctionArguments.h"
#include "sheet/functions/NumericRoutines.h"
#include "sheet/numberformat/SerialDate.h"

namespace VRN::TL_Engine {
namespace FunctionBodies {

using namespace FormulaEvaluation;

namespace {

double Arg(OperandToken* const* b, OperandToken* const* e, size_t i, EvaluationContext& c, double d = 0) {
    const OperandToken* t = ArgAt(b, e, i);
    return t ? ToNumberA(*t, c, d) : d;
}

// A serial read for a date part: negative or past 9999-12-31 is #NUM!.
SerialDateTime DateArg(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    const double serial = Arg(b, e, 0, c);
    if (!(serial >= 0 && serial < 2958466)) throw CsException(SheetError::Num);
    return FromSerial(serial, DateSystemOf(c));
}

// below1 is the answer for a serial in [0, 1), the days before the first day
// (DAY 0, MONTH 1, YEAR 1900); a negative value lets the time parts go on.
template <class Part>
OperandToken* DatePart(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c, Part part,
                       double below1 = -1) {
    return GuardErrors([&] {
        if (below1 >= 0) {
            const double serial = Arg(b, e, 0, c);
            if (serial >= 0 && serial < 1) return NumberResult(below1);
        }
        return NumberResult(part(DateArg(b, e, c)));
    });
}

}  // namespace

namespace {

int32_t Saturate32(double v) {
    if (!(v > INT32_MIN)) return INT32_MIN;
    return v >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

}  // namespace

// DATE counts months and days on from the first of the year, so they may run
// past their ranges in either direction. In the 1900 system a date that lands
// across the counted 29 February 1900 keeps that day: DATE(1900, 2, 29),
// DATE(1900, 3, 0) and DATE(1900, 1, 60) are all serial 60.
OperandToken* Fn_DATE(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return GuardErrors([&]() -> OperandToken* {
        double year = std::trunc(Arg(b, e, 0, c));
        const double month = std::floor(Arg(b, e, 1, c));
        const double day = std::clamp(std::floor(Arg(b, e, 2, c)), -32768.0, 32767.0);
        if (!(year >= 0 && year < 10000) || std::isnan(month) || std::isnan(day) || (year == 0 && month <= 0) ||
            (month < 0 && year * 12 - 2 + month < 0))
            return new tErr(kErrNum);
        if (year < 1900) year += 1900;
        const int64_t months = static_cast<int64_t>(year) * 12 + Saturate32(month - 1);
        const int64_t y = months >= 0 ? months / 12 : (months - 11) / 12;
        const int m = static_cast<int>(months - y * 12) + 1;
        const int64_t lastShortDay = DaysFromCivil(1900, 2, 28);
        SerialDateTime v;
        v.days = DaysFromCivil(y, m, 1);
        const bool before = v.days <= lastShortDay;
        v.days += static_cast<int64_t>(day) - 1;
        const int32_t system = DateSystemOf(c);
        double serial = ToSerial(v, system);
        if (system != kDateSystem1904) {
            const bool now = v.days <= lastShortDay;
            if (now && !before) serial += 1;
            if (before && !now) serial -= 1;
        }
        if (serial < 0) return new tErr(kErrNum);
        return NumberResult(serial);
    });
}

// Hours, minutes and seconds from day zero; hours past 23 run into the next
// days (TIME(25, 0, 0) is one day and one hour), and a time before day zero is #NUM!.
OperandToken* Fn_TIME(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return GuardErrors([&] {
        const double h = std::trunc(Arg(b, e, 0, c)), m = std::trunc(Arg(b, e, 1, c)), s = std::trunc(Arg(b, e, 2, c));
        const double seconds = h * 3600 + m * 60 + s;
        if (seconds < 0) throw CsException(SheetError::Num);
        return NumberResult(seconds / 86400);
    });
}

OperandToken* Fn_YEAR(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return DatePart(b, e, c, [](const SerialDateTime& v) { return static_cast<double>(v.Year()); }, 1900);
}
OperandToken* Fn_MONTH(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return DatePart(b, e, c, [](const SerialDateTime& v) { return static_cast<double>(v.Month()); }, 1);
}
OperandToken* Fn_DAY(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return DatePart(b, e, c, [](const SerialDateTime& v) { return static_cast<double>(v.Day()); }, 0);
}
OperandToken* Fn_HOUR(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return DatePart(b, e, c, [](const SerialDateTime& v) { return static_cast<double>(v.Hour()); });
}
OperandToken* Fn_MINUTE(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return DatePart(b, e, c, [](const SerialDateTime& v) { return static_cast<double>(v.Minute()); });
}
OperandToken* Fn_SECOND(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return DatePart(b, e, c, [](SerialDateTime v) {
        if (v.Microsecond() >= 500000) v.AddMicroseconds(1000000 - v.Microsecond());
        return static_cast<double>(v.Second());
    });
}

OperandToken* Fn_PV(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return GuardErrors([&] {
        return NumberResult(AnnuityPresentValue(Arg(b, e, 0, c), Arg(b, e, 1, c), Arg(b, e, 2, c), Arg(b, e, 3, c),
                                                Arg(b, e, 4, c)));
    });
}
OperandToken* Fn_FV(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return GuardErrors([&] {
        return NumberResult(AnnuityFutureValue(Arg(b, e, 0, c), Arg(b, e, 1, c), Arg(b, e, 2, c), Arg(b, e, 3, c),
                                               Arg(b, e, 4, c)));
    });
}
OperandToken* Fn_PMT(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return GuardErrors([&] {
        return NumberResult(
            AnnuityPayment(Arg(b, e, 0, c), Arg(b, e, 1, c), Arg(b, e, 2, c), Arg(b, e, 3, c), Arg(b, e, 4, c)));
    });
}
OperandToken* Fn_NPER(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return GuardErrors([&] {
        return NumberResult(
            AnnuityPeriods(Arg(b, e, 0, c), Arg(b, e, 1, c), Arg(b, e, 2, c), Arg(b, e, 3, c), Arg(b, e, 4, c)));
    });
}
OperandToken* Fn_IPMT(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return GuardErrors([&] {
        return NumberResult(AnnuityPaymentPart(Arg(b, e, 0, c), Arg(b, e, 1, c), Arg(b, e, 2, c), Arg(b, e, 3, c),
                                               Arg(b, e, 4, c), Arg(b, e, 5, c), false));
    });
}
OperandToken* Fn_PPMT(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return GuardErrors([&] {
        return NumberResult(AnnuityPaymentPart(Arg(b, e, 0, c), Arg(b, e, 1, c), Arg(b, e, 2, c), Arg(b, e, 3, c),
                                               Arg(b, e, 4, c), Arg(b, e, 5, c), true));
    });
}

}  // namespace FunctionBodies
}  // namespace VRN::TL_Engine
