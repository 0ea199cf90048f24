// DATE, TIME and the date-part functions over serial day numbers, and the
// annuity functions PV, FV, PMT, NPER, IPMT and PPMT.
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
    if (serial < 0 || serial >= 2958466) throw CsException(SheetError::Num);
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

OperandToken* Fn_DATE(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return GuardErrors([&] {
        double y = std::trunc(Arg(b, e, 0, c));
        const double m = std::trunc(Arg(b, e, 1, c));
        const double d = std::trunc(Arg(b, e, 2, c));
        const int32_t system = DateSystemOf(c);
        if (y >= 0 && y < (system == kDateSystem1904 ? 1904 : 1900)) y += 1900;
        if (y < 0 || y > 9999 || std::fabs(m) > 1e6 || std::fabs(d) > 1e8) throw CsException(SheetError::Num);
        const int64_t months = static_cast<int64_t>(y) * 12 + static_cast<int64_t>(m) - 1;
        const int64_t year = months >= 0 ? months / 12 : (months - 11) / 12;
        const int month = static_cast<int>(months - year * 12) + 1;
        SerialDateTime v;
        v.days = DaysFromCivil(year, month, 1) + static_cast<int64_t>(d) - 1;
        const double serial = ToSerial(v, system);
        if (serial < 0 || serial >= 2958466) throw CsException(SheetError::Num);
        return NumberResult(serial);
    });
}

OperandToken* Fn_TIME(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return GuardErrors([&] {
        const double h = std::trunc(Arg(b, e, 0, c)), m = std::trunc(Arg(b, e, 1, c)), s = std::trunc(Arg(b, e, 2, c));
        const double seconds = h * 3600 + m * 60 + s;
        if (seconds < 0) throw CsException(SheetError::Num);
        return NumberResult(std::fmod(seconds, 86400) / 86400);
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
