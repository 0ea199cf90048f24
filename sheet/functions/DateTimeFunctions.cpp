// TODAY, NOW, WEEKDAY and DAYS360 over serial day numbers, and DATEVALUE and
// TIMEVALUE, which read a date or a time typed as text.
#include <cmath>
#include <ctime>

#include "platform/foundation/FileManager.h"
#include "sheet/engine/SheetErrors.h"
#include "sheet/functions/DateText.h"
#include "sheet/functions/FunctionArguments.h"
#include "sheet/numberformat/SerialDate.h"

namespace VRN::TL_Engine {
namespace FunctionBodies {

using namespace FormulaEvaluation;

namespace {

double Arg(OperandToken* const* b, OperandToken* const* e, size_t i, EvaluationContext& c) {
    const OperandToken* t = ArgAt(b, e, i);
    return t ? ToNumberA(*t, c) : 0;
}

// The local date and time of the device as a serial number.
double NowSerial(int32_t dateSystem) {
    const platform::foundation::CalendarFields f = platform::foundation::localCalendarFields(std::time(nullptr));
    SerialDateTime v;
    v.days = DaysFromCivil(f.year, f.month, f.day);
    v.microsOfDay = (f.hour * 3600LL + f.minute * 60LL + f.second) * 1000000LL;
    return ToSerial(v, dateSystem);
}

// 0 Monday to 6 Sunday; serials before 1900-03-01 count one day earlier, as
// the 1900 system's 29 February shifts them.
int SerialWeekday(double serial, int32_t dateSystem) {
    const SerialDateTime v = FromSerial(serial, dateSystem);
    int w = v.DayOfWeek();
    if (dateSystem != kDateSystem1904 && v.days < DaysFromCivil(1900, 3, 1)) w = (w + 6) % 7;
    return w;
}

}  // namespace

OperandToken* Fn_TODAY(OperandToken* const*, OperandToken* const*, EvaluationContext& c) {
    return NumberResult(std::trunc(NowSerial(DateSystemOf(c))));
}

OperandToken* Fn_NOW(OperandToken* const*, OperandToken* const*, EvaluationContext& c) {
    return NumberResult(NowSerial(DateSystemOf(c)));
}

OperandToken* Fn_WEEKDAY(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return GuardErrors([&]() -> OperandToken* {
        const double serial = Arg(b, e, 0, c);
        if (!(serial >= 0 && serial < 2958466)) return new tErr(kErrNum);
        const OperandToken* typeArg = ArgAt(b, e, 1);
        const double type = typeArg ? std::trunc(ToNumberD(*typeArg, c)) : 1;
        const int w = SerialWeekday(serial, DateSystemOf(c));
        if (type == 1) return new tNum(1 + (w + 1) % 7);
        if (type == 2) return new tNum(1 + w);
        if (type == 3) return new tNum(w);
        return new tErr(kErrNum);
    });
}

OperandToken* Fn_DAYS360(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return GuardErrors([&]() -> OperandToken* {
        double start = Arg(b, e, 0, c), end = Arg(b, e, 1, c);
        const OperandToken* methodArg = ArgAt(b, e, 2);
        const bool european = methodArg ? ToBoolean(*methodArg, c, false) : false;
        if (!(start >= 0 && end >= 0 && start < 2958466 && end < 2958466)) return new tErr(kErrNum);
        const int startShift = start < 1 ? 1 : 0;
        const int endShift = end < 1 ? 1 : 0;
        start += startShift;
        end += endShift;
        const int32_t system = DateSystemOf(c);
        const SerialDateTime s = FromSerial(start, system), f = FromSerial(end, system);
        int64_t sy = s.Year(), fy = f.Year();
        int sm = s.Month(), fm = f.Month(), sd = s.Day(), fd = f.Day();
        if (sd == 31) sd = 30;
        if (fd == 31) {
            if (european || sd >= 30) {
                fd = 30;
            } else {  // the first of the next month
                fd = 1;
                if (++fm > 12) {
                    fm = 1;
                    ++fy;
                }
            }
        }
        const double days = static_cast<double>(fy - sy) * 360 + (fm - sm) * 30.0 + (fd - sd) + startShift - endShift;
        return NumberResult(days);
    });
}

namespace {

OperandToken* SerialOfDateText(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c, bool wantDate) {
    return GuardErrors([&]() -> OperandToken* {
        const OperandToken* t = ArgAt(b, e, 0);
        if (!t) return new tErr(kErrValue);
        const bool nonText = IsNonTextArgument(*t, c);
        const CsString text = ToText(*t, c);  // an error argument throws here
        if (nonText) return new tErr(kErrValue);
        DateTextFields fields;
        double serial;
        if (!ParseDateTimeText(text, fields)) return new tErr(kErrValue);
        if (wantDate ? !fields.hasDate : !fields.hasTime) return new tErr(kErrValue);
        if (!DateTextToSerial(fields, DateSystemOf(c), serial)) return new tErr(kErrValue);
        return NumberResult(wantDate ? std::trunc(serial) : serial - std::trunc(serial));
    });
}

}  // namespace

OperandToken* Fn_DATEVALUE(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return SerialOfDateText(b, e, c, true);
}
OperandToken* Fn_TIMEVALUE(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return SerialOfDateText(b, e, c, false);
}

}  // namespace FunctionBodies
}  // namespace VRN::TL_Engine
