// The statistics, text, lookup, reference, date-text and cash-flow functions
// called directly with argument tokens in a workbook: their own edge cases
// (the peer test covers the broad table), results that reach the limits, and
// error arguments turned into error results by the functions themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Locale.h"
#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/ISpreadSheet.h"
#include "sheet/engine/NewWorkbook.h"
#include "sheet/engine/Workbook.h"
#include "base/core/CsException.h"
#include "sheet/formula/FormulaLinks.h"
#include "sheet/functions/BuiltInFunction.h"
#include "sheet/functions/DateText.h"
#include "sheet/functions/NumericRoutines.h"

using namespace VRN::TL_Engine;
using namespace VRN::TL_Engine::FormulaEvaluation;

namespace {

enum Fn : int32_t {
    kAverage = 5, kStDev = 12, kVar = 46, kStDevP = 193, kVarA = 367, kSkew = 323, kKurt = 322, kAveDev = 269,
    kSmall = 326, kLarge = 325, kFind = 124, kRept = 30, kReplace = 119, kMid = 31, kTrim = 118, kProper = 114,
    kUpper = 113, kLower = 112, kConcatenate = 336, kT = 130, kLen = 32, kChar = 111, kCode = 121, kValue = 33, kLeft = 115,
    kRight = 116, kExact = 117, kVlookup = 102, kHlookup = 101, kIndex = 29, kChoose = 100, kRows = 76,
    kColumns = 77, kAddress = 219, kNpv = 11, kIrr = 62, kRate = 60, kDdb = 144, kSln = 142, kSyd = 143,
    kToday = 221, kNow = 74, kWeekday = 70, kDays360 = 220, kDateValue = 140, kTimeValue = 141,
};

class Functions : public ::testing::Test {
protected:
    void SetUp() override {
        platform::foundation::Locale::setCurrent(platform::foundation::Locale("en_US"));
        m_book.reset(CreateWorkbook(&m_strings, &m_registry));
    }

    void Number(int row, int col, double v) { Set(row, col, TCellValue::Number(v)); }
    void Text(int row, int col, const char* s) {
        Set(row, col, TCellValue::String(m_book->GetStringTable().AddString(new CsString(s))));
    }
    void Set(int row, int col, const TCellValue& v) {
        TCellData cell(row, col);
        cell.m_value = v;
        m_book->GetSheet(0)->SetCell(cell);
    }

    // Calls the function's body with the tokens (owned here) from cell (50, 10).
    std::unique_ptr<OperandToken> Run(int32_t fn, std::vector<OperandToken*> args) {
        std::vector<std::unique_ptr<OperandToken>> owned(args.begin(), args.end());
        TCellRef cell(50, 10);
        EvaluationContext context(&cell, m_book->GetSheet(0));
        return std::unique_ptr<OperandToken>(
            m_registry.GetFunction(fn).Evaluate(args.data(), args.data() + args.size(), context));
    }

    static OperandToken* Array(std::vector<ConstantOperandToken*> elements, int columns) {
        std::vector<const ConstantOperandToken*> raw(elements.begin(), elements.end());
        auto* a = new tArray(raw, columns);
        for (auto* e : elements) delete e;
        return a;
    }
    static OperandToken* Area(int r1, int c1, int r2, int c2) {
        return new tArea(static_cast<uint16_t>(r1), static_cast<uint16_t>(c1), static_cast<uint16_t>(r2),
                         static_cast<uint16_t>(c2));
    }

    VRN::TL_App::WorkbookStrings m_strings;
    BuiltInFunctionRegistry m_registry;
    std::unique_ptr<CWorkbook> m_book;
};

double NumberOf(const std::unique_ptr<OperandToken>& t) {
    auto* n = dynamic_cast<const tNum*>(t.get());
    EXPECT_NE(n, nullptr);
    return n ? n->m_value : NAN;
}
int ErrorOf(const std::unique_ptr<OperandToken>& t) {
    auto* e = dynamic_cast<const tErr*>(t.get());
    return e ? e->m_value : -1;
}
std::u16string TextOf(const std::unique_ptr<OperandToken>& t) {
    auto* s = dynamic_cast<const tStr*>(t.get());
    EXPECT_NE(s, nullptr);
    return s ? std::u16string(s->m_text.GetString(), s->m_text.GetLength()) : u"<none>";
}
tNum* N(double v) { return new tNum(v); }
tStr* S(const char* s) { return new tStr(s); }

TEST_F(Functions, MomentsOfTheNumbers) {
    const double values[] = {2, 4, 4, 4, 5, 5, 7, 9};
    auto args = [&] {
        std::vector<OperandToken*> a;
        for (double v : values) a.push_back(N(v));
        return a;
    };
    EXPECT_DOUBLE_EQ(NumberOf(Run(kAverage, args())), 5);
    EXPECT_DOUBLE_EQ(NumberOf(Run(kAveDev, args())), 1.5);
    EXPECT_DOUBLE_EQ(NumberOf(Run(kStDevP, args())), 2);
    EXPECT_DOUBLE_EQ(NumberOf(Run(kVar, args())), 32.0 / 7);
    EXPECT_EQ(ErrorOf(Run(kAverage, {S("x")})), kErrValue);
    EXPECT_EQ(ErrorOf(Run(kAverage, {Area(0, 0, 2, 0)})), kErrDiv0);  // nothing numeric
    EXPECT_EQ(ErrorOf(Run(kAveDev, {Area(0, 0, 2, 0)})), kErrNum);
    EXPECT_EQ(ErrorOf(Run(kStDev, {N(3)})), kErrDiv0);
    EXPECT_EQ(NumberOf(Run(kStDevP, {N(3)})), 0);
    EXPECT_EQ(NumberOf(Run(kAverage, {N(3)})), 3);
    EXPECT_EQ(ErrorOf(Run(kSkew, {N(1), N(2)})), kErrDiv0);
    EXPECT_EQ(ErrorOf(Run(kSkew, {N(3), N(3), N(3)})), kErrDiv0);
    EXPECT_EQ(ErrorOf(Run(kKurt, {N(1), N(2), N(3)})), kErrDiv0);
    EXPECT_EQ(ErrorOf(Run(kStDev, {N(1), new tErr(kErrNA), N(2)})), kErrNA);
    EXPECT_EQ(ErrorOf(Run(kVar, {N(1e300), N(-1e300)})), kErrNum);  // squares overflow
}

TEST_F(Functions, VaraCountsBooleansInCellsWhereVarDoesNot) {
    Number(0, 0, 1);
    Set(1, 0, TCellValue::Boolean(true));
    Number(2, 0, 4);
    EXPECT_DOUBLE_EQ(NumberOf(Run(kVar, {Area(0, 0, 2, 0)})), 4.5);
    EXPECT_DOUBLE_EQ(NumberOf(Run(kVarA, {Area(0, 0, 2, 0)})), 3);
}

TEST_F(Functions, SmallAndLarge) {
    auto data = [] { return Array({N(3), N(1), N(2)}, 3); };
    EXPECT_EQ(NumberOf(Run(kSmall, {data(), N(1)})), 1);
    EXPECT_EQ(NumberOf(Run(kLarge, {data(), N(1)})), 3);
    EXPECT_EQ(NumberOf(Run(kSmall, {data(), N(2.9)})), 2);
    for (double k : {0.0, 4.0, -1.0}) EXPECT_EQ(ErrorOf(Run(kSmall, {data(), N(k)})), kErrNum) << k;
    auto picked = Run(kSmall, {data(), Array({N(1), N(2)}, 2)});
    auto* array = dynamic_cast<const tArray*>(picked.get());
    ASSERT_NE(array, nullptr);
    std::unique_ptr<ConstantOperandToken> first(array->ElementAt(0, 0)), second(array->ElementAt(0, 1));
    EXPECT_EQ(dynamic_cast<const tNum&>(*first).m_value, 1);
    EXPECT_EQ(dynamic_cast<const tNum&>(*second).m_value, 2);
}

TEST_F(Functions, TextSlicesAndSearches) {
    EXPECT_EQ(NumberOf(Run(kFind, {S(""), S(""), N(1)})), 1);
    EXPECT_EQ(ErrorOf(Run(kFind, {S(""), S(""), N(2)})), kErrValue);
    EXPECT_EQ(NumberOf(Run(kFind, {S("b"), S("abc")})), 2);
    EXPECT_EQ(ErrorOf(Run(kFind, {S("B"), S("abc")})), kErrValue);
    EXPECT_EQ(ErrorOf(Run(kFind, {S("c"), S("abc"), N(4)})), kErrValue);
    EXPECT_EQ(NumberOf(Run(kFind, {S("a"), S("banana"), N(3)})), 4);
    EXPECT_EQ(TextOf(Run(kMid, {S("abc"), N(3), N(5)})), u"c");
    EXPECT_EQ(TextOf(Run(kMid, {S("abc"), N(4), N(1)})), u"");
    EXPECT_EQ(ErrorOf(Run(kMid, {S("abc"), N(0), N(1)})), kErrValue);
    EXPECT_EQ(TextOf(Run(kReplace, {S("abcdef"), N(3), N(2), S("X")})), u"abXef");
    EXPECT_EQ(TextOf(Run(kReplace, {S("abcdef"), N(10), N(1), S("X")})), u"abcdefX");
    EXPECT_EQ(TextOf(Run(kLeft, {S("abc")})), u"a");
    EXPECT_EQ(TextOf(Run(kLeft, {S("abc"), N(5)})), u"abc");
    EXPECT_EQ(TextOf(Run(kRight, {S("abc"), N(2)})), u"bc");
    EXPECT_EQ(TextOf(Run(kRight, {S("abc"), N(0)})), u"");
    EXPECT_EQ(ErrorOf(Run(kLeft, {S("abc"), N(-1)})), kErrValue);
    EXPECT_EQ(TextOf(Run(kLeft, {N(123.5), N(3)})), u"123");
    EXPECT_EQ(NumberOf(Run(kLen, {N(1.5)})), 3);
    EXPECT_EQ(ErrorOf(Run(kCode, {S("")})), kErrValue);
    EXPECT_EQ(NumberOf(Run(kCode, {S("A")})), 65);
    for (double n : {0.0, 256.0, 65601.0}) EXPECT_EQ(ErrorOf(Run(kChar, {N(n)})), kErrValue) << n;
    EXPECT_EQ(TextOf(Run(kChar, {N(65)})), u"A");
    auto exact = Run(kExact, {N(1), S("1")});
    EXPECT_TRUE(dynamic_cast<const tBool&>(*exact).m_value);
    exact = Run(kExact, {S("ABC"), S("abc")});
    EXPECT_FALSE(dynamic_cast<const tBool&>(*exact).m_value);
}

TEST_F(Functions, TextResultsStayWithinTheirLimits) {
    EXPECT_EQ(TextOf(Run(kRept, {S("ab"), N(16383)})).size(), 32766u);
    EXPECT_EQ(ErrorOf(Run(kRept, {S("ab"), N(16384)})), kErrValue);
    EXPECT_EQ(ErrorOf(Run(kRept, {S("ab"), N(-1)})), kErrValue);
    // Joining two long texts is cut at 32767 units.
    std::string half(20000, 'x');
    EXPECT_EQ(TextOf(Run(kConcatenate, {S(half.c_str()), S(half.c_str())})).size(), 32767u);
}

TEST_F(Functions, CaseAndSpacing) {
    EXPECT_EQ(TextOf(Run(kProper, {S("hello wORLD")})), u"Hello World");
    EXPECT_EQ(TextOf(Run(kProper, {S("o'neil")})), u"O'Neil");
    EXPECT_EQ(TextOf(Run(kProper, {S("2nd")})), u"2Nd");
    EXPECT_EQ(TextOf(Run(kTrim, {S("  a   b  ")})), u"a b");
    EXPECT_EQ(TextOf(Run(kTrim, {S("    ")})), u"");
    EXPECT_EQ(TextOf(Run(kTrim, {S("a\tb")})), u"a\tb");
    EXPECT_EQ(TextOf(Run(kUpper, {S("")})), u"");
    // Letters beyond ASCII change case one unit at a time; the sharp s has no
    // one-unit capital and a surrogate half is no letter.
    EXPECT_EQ(TextOf(Run(kUpper, {new tStr(CsString(u"\u00e0\u00e9\u00ee \u00fcn\u03b1\u0436\u00df"))})),
              u"\u00c0\u00c9\u00ce \u00dcN\u0391\u0416\u00df");
    EXPECT_EQ(TextOf(Run(kLower, {new tStr(CsString(u"\u00c0\u00c9\u00ce \u0391\u0416\U0001F600"))})),
              u"\u00e0\u00e9\u00ee \u03b1\u0436\U0001F600");
    EXPECT_EQ(TextOf(Run(kProper, {new tStr(CsString(u"\u00e9LAN \u00c9COLE"))})), u"\u00c9lan \u00c9cole");
    EXPECT_EQ(ErrorOf(Run(kUpper, {new tErr(kErrNA)})), kErrNA);  // an error value, not an exception
    EXPECT_EQ(TextOf(Run(kT, {N(5)})), u"");
    EXPECT_EQ(ErrorOf(Run(kT, {new tErr(kErrNA)})), kErrNA);
}

TEST_F(Functions, ValueReadsNumbersAndDates) {
    EXPECT_EQ(ErrorOf(Run(kValue, {S("12abc")})), kErrValue);
    EXPECT_EQ(NumberOf(Run(kValue, {S("")})), 0);
    EXPECT_EQ(NumberOf(Run(kValue, {S("1,234.5")})), 1234.5);
    EXPECT_EQ(NumberOf(Run(kValue, {S("3/14/2024")})), 45365);
    EXPECT_DOUBLE_EQ(NumberOf(Run(kValue, {S("13:30")})), 13.5 / 24);
}

TEST_F(Functions, DateAndTimeTexts) {
    EXPECT_EQ(ErrorOf(Run(kDateValue, {N(1)})), kErrValue);
    EXPECT_EQ(ErrorOf(Run(kDateValue, {S("1:30 PM")})), kErrValue);
    EXPECT_EQ(ErrorOf(Run(kTimeValue, {S("3/14/2024")})), kErrValue);
    EXPECT_EQ(NumberOf(Run(kDateValue, {S("14-Mar-2024")})), 45365);
    EXPECT_EQ(NumberOf(Run(kDateValue, {S("March 14, 2024")})), 45365);
    EXPECT_EQ(NumberOf(Run(kDateValue, {S("2024-03-14 6:00")})), 45365);
    EXPECT_DOUBLE_EQ(NumberOf(Run(kTimeValue, {S("3/14/2024 6:00")})), 0.25);
    EXPECT_EQ(ErrorOf(Run(kDateValue, {S("2/30/2024")})), kErrValue);
    // A two-digit year read as 2030 or later counts in the 1900s; a year before 1900 fails.
    EXPECT_EQ(NumberOf(Run(kDateValue, {S("1/1/45")})), 16438);
    EXPECT_EQ(NumberOf(Run(kDateValue, {S("1/1/29")})), 47119);
    EXPECT_EQ(ErrorOf(Run(kDateValue, {S("1/1/1899")})), kErrValue);
    DateTextFields f;
    EXPECT_FALSE(ParseDateTimeText(CsString("12abc"), f));
    EXPECT_FALSE(ParseDateTimeText(CsString("13:75"), f));
}

TEST_F(Functions, WeekdaysAndDays360) {
    EXPECT_EQ(NumberOf(Run(kWeekday, {N(1)})), 1);  // serial 1 counts as a Sunday
    EXPECT_EQ(NumberOf(Run(kWeekday, {N(61), N(2)})), 4);
    EXPECT_EQ(NumberOf(Run(kWeekday, {N(61), N(3)})), 3);
    EXPECT_EQ(ErrorOf(Run(kWeekday, {N(61), N(4)})), kErrNum);
    EXPECT_EQ(ErrorOf(Run(kWeekday, {N(-1)})), kErrNum);
    // 2011-01-29, 2011-01-31 and 2011-03-31.
    EXPECT_EQ(NumberOf(Run(kDays360, {N(40572), N(40633)})), 62);
    EXPECT_EQ(NumberOf(Run(kDays360, {N(40572), N(40633), new tBool(true)})), 61);
    EXPECT_EQ(NumberOf(Run(kDays360, {N(40574), N(40633)})), 60);
    EXPECT_EQ(NumberOf(Run(kDays360, {N(40574), N(40633), new tBool(true)})), 60);
    EXPECT_EQ(NumberOf(Run(kDays360, {N(0), N(1)})), 1);  // serial 0 is 1900-01-00
    EXPECT_EQ(ErrorOf(Run(kDays360, {N(-1), N(1)})), kErrNum);
}

TEST_F(Functions, FactorialsUpTo64) {
    const int32_t kFact = 184;
    EXPECT_EQ(NumberOf(Run(kFact, {N(0)})), 1);
    EXPECT_EQ(NumberOf(Run(kFact, {N(3.9)})), 6);
    EXPECT_DOUBLE_EQ(NumberOf(Run(kFact, {N(64)})), 1.2688693218588417e89);
    EXPECT_EQ(ErrorOf(Run(kFact, {N(65)})), kErrNum);
    EXPECT_EQ(ErrorOf(Run(kFact, {N(-1)})), kErrNum);
}

TEST_F(Functions, TimesRunIntoTheNextDays) {
    const int32_t kTime = 66;
    EXPECT_DOUBLE_EQ(NumberOf(Run(kTime, {N(12), N(0), N(0)})), 0.5);
    EXPECT_DOUBLE_EQ(NumberOf(Run(kTime, {N(24), N(0), N(0)})), 1);
    EXPECT_DOUBLE_EQ(NumberOf(Run(kTime, {N(25), N(0), N(0)})), 25.0 / 24);
    EXPECT_DOUBLE_EQ(NumberOf(Run(kTime, {N(1), N(-1), N(0)})), 59.0 / 1440);
    EXPECT_EQ(ErrorOf(Run(kTime, {N(0), N(0), N(-1)})), kErrNum);
    m_book->SetDateSystem(1904);
    EXPECT_DOUBLE_EQ(NumberOf(Run(kTime, {N(12), N(0), N(0)})), 0.5);
}

TEST_F(Functions, TodayAndNowAreTheLocalDate) {
    const double today = NumberOf(Run(kToday, {}));
    const double now = NumberOf(Run(kNow, {}));
    EXPECT_EQ(today, std::trunc(today));
    EXPECT_GE(now, today);
    EXPECT_LT(now, today + 1.0001);  // a midnight between the two calls
    EXPECT_GT(today, 45000);
}

TEST_F(Functions, VerticalAndHorizontalLookups) {
    const double column[] = {1, 3, 5, 5, 7};
    const char* names[] = {"one", "three", "five", "five b", "seven"};
    for (int r = 0; r < 5; ++r) {
        Number(r, 0, column[r]);
        Text(r, 1, names[r]);
    }
    auto table = [&] { return Area(0, 0, 4, 1); };
    EXPECT_EQ(TextOf(Run(kVlookup, {N(5), table(), N(2)})), u"five b");               // the last exact match
    EXPECT_EQ(TextOf(Run(kVlookup, {N(5), table(), N(2), new tBool(false)})), u"five");  // the first
    EXPECT_EQ(TextOf(Run(kVlookup, {N(6), table(), N(2)})), u"five b");
    EXPECT_EQ(ErrorOf(Run(kVlookup, {N(0), table(), N(2)})), kErrNA);
    EXPECT_EQ(ErrorOf(Run(kVlookup, {N(5), table(), N(0)})), kErrValue);
    EXPECT_EQ(ErrorOf(Run(kVlookup, {N(5), table(), N(3)})), kErrRef);
    EXPECT_EQ(TextOf(Run(kVlookup, {N(5), table(), N(2), new tMissArg()})), u"five b");
    EXPECT_EQ(ErrorOf(Run(kHlookup, {N(5), N(7), N(1)})), kErrNA);
    EXPECT_EQ(ErrorOf(Run(kVlookup, {new tErr(kErrDiv0), table(), N(2)})), kErrDiv0);
    // Unsorted: the largest value not above 6 before the first empty cell.
    Number(10, 0, 1), Number(11, 0, 3), Number(12, 0, 5), Number(13, 0, 9), Number(14, 0, 2), Number(16, 0, 7);
    EXPECT_EQ(NumberOf(Run(kVlookup, {N(6), Area(10, 0, 16, 0), N(1)})), 5);
    // A text ends a number search, not a text search; exact text matching counts case.
    Text(20, 0, "a"), Text(21, 0, "k"), Number(22, 0, 4), Text(23, 0, "z");
    EXPECT_EQ(TextOf(Run(kVlookup, {S("m"), Area(20, 0, 23, 0), N(1)})), u"k");
    EXPECT_EQ(ErrorOf(Run(kVlookup, {S("K"), Area(20, 0, 23, 0), N(1), new tBool(false)})), kErrNA);
    EXPECT_EQ(NumberOf(Run(kHlookup, {N(2), Array({N(1), N(2), N(3), N(4), N(5), N(6)}, 3), N(2)})), 5);
}

TEST_F(Functions, IndexChooseRowsColumns) {
    auto area = Run(kIndex, {Area(0, 0, 2, 2), N(0), N(2)});
    auto* column = dynamic_cast<const tArea*>(area.get());
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->FirstColumn(), 1);
    EXPECT_EQ(column->FirstRow(), 0);
    EXPECT_EQ(column->LastRow(), 2);
    auto cell = Run(kIndex, {Area(0, 0, 2, 2), N(2), N(3)});
    ASSERT_NE(dynamic_cast<const tRef*>(cell.get()), nullptr);
    EXPECT_EQ(dynamic_cast<const tRef&>(*cell).Row(), 1);
    EXPECT_EQ(dynamic_cast<const tRef&>(*cell).Column(), 2);
    EXPECT_EQ(ErrorOf(Run(kIndex, {Area(0, 0, 2, 2), N(4), N(1)})), kErrRef);
    EXPECT_EQ(ErrorOf(Run(kIndex, {Area(0, 0, 2, 2), N(-1), N(1)})), kErrValue);
    EXPECT_EQ(NumberOf(Run(kIndex, {N(7), N(1), N(1)})), 7);

    EXPECT_EQ(ErrorOf(Run(kChoose, {N(0), N(1), N(2)})), kErrValue);
    EXPECT_EQ(ErrorOf(Run(kChoose, {N(30), N(1)})), kErrValue);
    auto chosen = Run(kChoose, {N(2), new tRef(tRef::kCode, 0, 0), new tRef(tRef::kCode, 1, 0)});
    ASSERT_NE(dynamic_cast<const tRef*>(chosen.get()), nullptr);
    EXPECT_EQ(dynamic_cast<const tRef&>(*chosen).Row(), 1);
    auto picked = Run(kChoose, {Array({N(1), N(2), N(3)}, 3), N(10), N(20)});
    auto* array = dynamic_cast<const tArray*>(picked.get());
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->m_cols, 3);
    std::unique_ptr<ConstantOperandToken> a(array->ElementAt(0, 0)), b(array->ElementAt(0, 1)),
        c(array->ElementAt(0, 2));
    EXPECT_EQ(dynamic_cast<const tNum&>(*a).m_value, 10);
    EXPECT_EQ(dynamic_cast<const tNum&>(*b).m_value, 20);
    EXPECT_EQ(dynamic_cast<const tErr&>(*c).m_value, kErrValue);

    EXPECT_EQ(NumberOf(Run(kRows, {Area(0, 0, 9, 2)})), 10);
    EXPECT_EQ(NumberOf(Run(kColumns, {Area(0, 0, 9, 2)})), 3);
    EXPECT_EQ(NumberOf(Run(kRows, {N(7)})), 1);
    EXPECT_EQ(ErrorOf(Run(kColumns, {S("a")})), kErrValue);
}

TEST_F(Functions, Addresses) {
    EXPECT_EQ(TextOf(Run(kAddress, {N(1), N(1)})), u"$A$1");
    EXPECT_EQ(TextOf(Run(kAddress, {N(1), N(1), N(4)})), u"A1");
    EXPECT_EQ(TextOf(Run(kAddress, {N(2), N(3), N(1), new tBool(false)})), u"R2C3");
    EXPECT_EQ(TextOf(Run(kAddress, {N(2), N(3), N(4), new tBool(false)})), u"R[2]C[3]");
    EXPECT_EQ(TextOf(Run(kAddress, {N(0), N(0), N(4), new tBool(false)})), u"RC");
    EXPECT_EQ(ErrorOf(Run(kAddress, {N(0), N(1)})), kErrValue);
    EXPECT_EQ(ErrorOf(Run(kAddress, {N(65537), N(1)})), kErrValue);
    EXPECT_EQ(TextOf(Run(kAddress, {N(1), N(1), N(1), new tBool(true), S("Sheet2")})), u"Sheet2!$A$1");
    EXPECT_EQ(TextOf(Run(kAddress, {N(5), N(28), N(2)})), u"AB$5");
    EXPECT_EQ(TextOf(Run(kAddress, {N(2), N(3), N(1), new tRef(tRef::kCode, 40, 40)})), u"R2C3");  // an empty cell
    EXPECT_EQ(TextOf(Run(kAddress, {N(2), N(3), N(1), new tMissArg()})), u"$C$2");
}

TEST_F(Functions, DepreciationAndCashFlows) {
    EXPECT_EQ(ErrorOf(Run(kSln, {N(1000), N(100), N(0)})), kErrDiv0);
    EXPECT_EQ(NumberOf(Run(kSln, {N(1000), N(100), N(9)})), 100);
    EXPECT_EQ(NumberOf(Run(kSyd, {N(1000), N(100), N(9), N(1)})), 180);
    EXPECT_EQ(ErrorOf(Run(kSyd, {N(1000), N(100), N(9), N(10)})), kErrNum);
    EXPECT_EQ(NumberOf(Run(kDdb, {N(1000), N(100), N(5), N(1)})), 400);
    EXPECT_NEAR(NumberOf(Run(kDdb, {N(1000), N(100), N(5), N(5)})), 29.6, 1e-9);
    EXPECT_NE(dynamic_cast<const tInt*>(Run(kDdb, {N(0), N(0), N(5), N(1)}).get()), nullptr);
    EXPECT_EQ(ErrorOf(Run(kDdb, {N(1000), N(100), N(5), N(6)})), kErrNum);
    EXPECT_EQ(NumberOf(Run(kDdb, {N(1000), N(100), N(5), N(1.5)})), 240);
    EXPECT_EQ(ErrorOf(Run(kDdb, {new tErr(kErrNA), N(100), N(5), N(1)})), kErrNA);
    // A life of a trillion periods: the last period's depreciation without a trillion steps.
    const double tiny = NumberOf(Run(kDdb, {N(1000), N(100), N(1e12), N(1e12)}));
    EXPECT_GE(tiny, 0);
    EXPECT_LT(tiny, 1e-9);
    // Just past the stepped range both forms give the same depreciation.
    const double stepped = NumberOf(Run(kDdb, {N(1000), N(0), N(300000), N(100000)}));
    const double closed = NumberOf(Run(kDdb, {N(1000), N(0), N(300000), N(100001)}));
    EXPECT_NEAR(closed, stepped * (1 - 2.0 / 300000), stepped * 1e-9);

    EXPECT_NEAR(NumberOf(Run(kNpv, {N(0.1), N(100), N(100)})), 173.55371900826447, 1e-12);
    EXPECT_EQ(NumberOf(Run(kNpv, {N(-1), N(100)})), 0);
    EXPECT_EQ(ErrorOf(Run(kNpv, {N(-1.5), N(1e308), N(1e308)})), kErrNum);  // the sum overflows
    EXPECT_EQ(ErrorOf(Run(kNpv, {N(0.1), N(100), new tErr(kErrRef)})), kErrRef);

    // The bracket is halved down to the last double: the root itself, not the
    // first midpoint near it (0.1001953125 here).
    EXPECT_NEAR(NumberOf(Run(kIrr, {Array({N(-100), N(110)}, 2)})), 0.1, 1e-15);
    // The cash flows of a LibreOffice workbook and LibreOffice's result.
    EXPECT_NEAR(NumberOf(Run(kIrr, {Array({N(-10000), N(2750), N(4250), N(3250), N(2750)}, 5)})), 0.115412783100559,
                1e-14);
    EXPECT_NEAR(NumberOf(Run(kIrr, {Array({N(-100), N(110)}, 2), N(0.9)})), 0.1, 1e-15);
    // 1/(1 + r) changes sign only across its pole at -1: no rate.
    EXPECT_EQ(ErrorOf(Run(kIrr, {Array({N(1), N(0)}, 2)})), kErrNum);
    EXPECT_NEAR(NumberOf(Run(kIrr, {Array({N(-100), N(50), N(60), N(70)}, 4)})), 0.3387, 1e-3);
    EXPECT_EQ(ErrorOf(Run(kIrr, {Array({N(-100)}, 1)})), kErrNum);
    EXPECT_EQ(ErrorOf(Run(kIrr, {Array({N(1), N(2)}, 2)})), kErrNum);
    EXPECT_EQ(ErrorOf(Run(kIrr, {N(5)})), kErrNum);
    EXPECT_EQ(ErrorOf(Run(kIrr, {S("a")})), kErrValue);
    EXPECT_EQ(ErrorOf(Run(kIrr, {Array({N(-100), new tErr(kErrNA), N(110)}, 3)})), kErrValue);
    EXPECT_EQ(ErrorOf(Run(kIrr, {Array({N(-100), N(110)}, 2), N(-2)})), kErrValue);

    EXPECT_NEAR(NumberOf(Run(kRate, {N(10), N(-100), N(800)})), 0.042775, 1e-6);
    EXPECT_NEAR(NumberOf(Run(kRate, {N(10), N(0), N(-100), N(200)})), std::pow(2, 0.1) - 1, 1e-9);
    EXPECT_EQ(ErrorOf(Run(kRate, {N(10), N(1.5), N(800)})), kErrNum);  // no root
}

TEST_F(Functions, TooFewArgumentsFromADamagedFileAreAValueError) {
    for (int32_t fn : {kVlookup, kIndex, kChoose, kAddress, kReplace, kMid, kSmall})
        EXPECT_EQ(ErrorOf(Run(fn, {N(1)})), kErrValue) << fn;
    EXPECT_EQ(ErrorOf(Run(kNpv, {})), kErrValue);
}

// XTI 0 names the second sheet, 1 all three, anything else nothing.
void SheetsOfXti(const CWorkbook&, int32_t xti, int32_t& first, int32_t& last) {
    if (xti == 0) first = last = 1;
    else if (xti == 1) first = 0, last = 2;
    else throw CsException(22541);
}

TEST_F(Functions, ThreeDimensionalReferences) {
    static const FormulaLinkServices links{SheetsOfXti, nullptr, nullptr, nullptr, nullptr};
    SetFormulaLinkServices(&links);
    m_book->InsertSheet(CsString("Two"), 1);
    m_book->InsertSheet(CsString("Three"), 2);
    for (int s = 0; s < 3; ++s) {
        for (int r = 0; r < 3; ++r) {
            TCellData cell(r, 0);
            cell.m_value = TCellValue::Number((s + 1) * 10 + r);
            m_book->GetSheet(s)->SetCell(cell);
        }
    }
    auto area3d = [](uint16_t xti) { return new tArea3d(xti, 0, 0, 2, 0); };
    EXPECT_EQ(NumberOf(Run(4 /* SUM */, {area3d(1)})), 10 + 11 + 12 + 20 + 21 + 22 + 30 + 31 + 32);
    EXPECT_EQ(ErrorOf(Run(4, {area3d(7)})), kErrRef);
    EXPECT_EQ(NumberOf(Run(kVlookup, {N(21), area3d(0), N(1), new tBool(false)})), 21);
    EXPECT_EQ(ErrorOf(Run(kVlookup, {N(21), area3d(1), N(1)})), kErrValue);
    EXPECT_EQ(NumberOf(Run(kRows, {area3d(0)})), 3);
    EXPECT_EQ(ErrorOf(Run(kRows, {area3d(1)})), kErrValue);
    auto cell = Run(kIndex, {area3d(0), N(2), N(1)});
    ASSERT_NE(dynamic_cast<const tRef3d*>(cell.get()), nullptr);
    EXPECT_EQ(dynamic_cast<const tRef3d&>(*cell).Row(), 1);
    EXPECT_EQ(ErrorOf(Run(kIndex, {area3d(1), N(2), N(1)})), kErrValue);
    EXPECT_EQ(NumberOf(Run(kLen, {new tRef3d(tRef3d::kCode, 0, 2, 0)})), 2);  // "22" on the second sheet
    SetFormulaLinkServices(nullptr);
}

TEST_F(Functions, NotANumberFromADamagedFileIsNumError) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(ErrorOf(Run(kFind, {S("a"), S("abc"), N(nan)})), kErrNum);
    EXPECT_EQ(ErrorOf(Run(kRept, {S("a"), N(nan)})), kErrNum);
    EXPECT_EQ(ErrorOf(Run(kSmall, {Array({N(1), N(nan), N(3)}, 3), N(1)})), kErrNum);
    EXPECT_EQ(ErrorOf(Run(65 /* DATE */, {N(2000), N(nan), N(1)})), kErrNum);
}

TEST_F(Functions, InformationOfArraysAndAreas) {
    auto n = Run(131 /* N */, {Array({new tBool(true), S("a"), N(3), new tErr(kErrNA)}, 2)});
    auto* array = dynamic_cast<const tArray*>(n.get());
    ASSERT_NE(array, nullptr);
    std::unique_ptr<ConstantOperandToken> e00(array->ElementAt(0, 0)), e01(array->ElementAt(0, 1)),
        e10(array->ElementAt(1, 0)), e11(array->ElementAt(1, 1));
    EXPECT_EQ(dynamic_cast<const tNum&>(*e00).m_value, 1);
    EXPECT_EQ(dynamic_cast<const tNum&>(*e01).m_value, 0);
    EXPECT_EQ(dynamic_cast<const tNum&>(*e10).m_value, 3);
    EXPECT_EQ(dynamic_cast<const tErr&>(*e11).m_value, kErrNA);
    // N of an area is its first cell, wherever the formula is; a whole column reads 0.
    Number(0, 0, 7);
    EXPECT_EQ(NumberOf(Run(131, {Area(0, 0, 1, 1)})), 7);
    EXPECT_EQ(NumberOf(Run(131, {Area(0, 0, 65535, 0)})), 0);
    auto isNumber = Run(128 /* ISNUMBER */, {Array({N(1), S("1")}, 2)});
    auto* flags = dynamic_cast<const tArray*>(isNumber.get());
    ASSERT_NE(flags, nullptr);
    std::unique_ptr<ConstantOperandToken> f0(flags->ElementAt(0, 0)), f1(flags->ElementAt(0, 1));
    EXPECT_TRUE(dynamic_cast<const tBool&>(*f0).m_value);
    EXPECT_FALSE(dynamic_cast<const tBool&>(*f1).m_value);
}

TEST(RateSolver, GuessOfZeroStartsWithTheSlopeAtZero) {
    double rate = 0;
    EXPECT_TRUE(SolveRate(rate, RateEquation{10, -100, 800, 0, 0}));
    EXPECT_NEAR(rate, 0.042775, 1e-6);
    rate = 0;
    EXPECT_TRUE(SolveRate(rate, RateEquation{12, -50, 500, 0, 1}));  // payments at the start
    EXPECT_NEAR(500 + -50 * (1 + rate) * (std::pow(1 + rate, 12) - 1) / rate * std::pow(1 + rate, -12), 0, 1e-6);
}

}  // namespace
