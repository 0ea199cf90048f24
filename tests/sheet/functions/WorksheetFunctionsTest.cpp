// Worksheet functions over literal arguments: aggregates and their first error,
// rounding toward and away from zero, RAND's range, ERROR.TYPE, overflow to
// #NUM! and the value-error codes turned into error results.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "sheet/formula/FormulaTokens.h"
#include "sheet/functions/BuiltInFunction.h"
#include "sheet/functions/NumericRoutines.h"

using namespace VRN::TL_Engine;
using namespace VRN::TL_Engine::FormulaEvaluation;

namespace {

class Call {
public:
    Call& Num(double v) { return Add(new tNum(v)); }
    Call& Bool(bool v) { return Add(new tBool(v)); }
    Call& Text(const char* s) { return Add(new tStr(s)); }
    Call& Err(uint8_t e) { return Add(new tErr(e)); }
    Call& Missing() { return Add(new tMissArg()); }
    Call& Array(const std::vector<const ConstantOperandToken*>& elements, int cols) {
        Add(new tArray(elements, cols));
        for (auto* e : elements) delete e;
        return *this;
    }
    std::unique_ptr<OperandToken> Run(int32_t biff) {
        std::vector<OperandToken*> raw;
        for (auto& a : m_args) raw.push_back(a.get());
        EvaluationContext context(nullptr, nullptr);
        return std::unique_ptr<OperandToken>(
            m_registry.GetFunction(biff).Evaluate(raw.data(), raw.data() + raw.size(), context));
    }

private:
    Call& Add(OperandToken* t) {
        m_args.emplace_back(t);
        return *this;
    }
    BuiltInFunctionRegistry m_registry;
    std::vector<std::unique_ptr<OperandToken>> m_args;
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

enum Fn : int32_t { kSum = 4, kMin = 6, kMax = 7, kSqrt = 20, kExp = 21, kRound = 27, kAnd = 36, kPower = 337,
                    kFact = 184, kTrunc = 197, kRoundUp = 212, kRoundDown = 213, kRand = 63, kErrorType = 261,
                    kCount = 0, kCountA = 169, kProduct = 183, kDate = 65, kPmt = 59 };

TEST(AggregateFunctions, SumOfLiterals) {
    EXPECT_EQ(NumberOf(Call().Num(1).Bool(true).Num(2.5).Run(kSum)), 4.5);
    EXPECT_EQ(ErrorOf(Call().Num(1).Bool(true).Text("2").Run(kSum)), kErrValue);
    EXPECT_EQ(NumberOf(Call().Missing().Run(kSum)), 0);
}

TEST(AggregateFunctions, FirstErrorOfAnArrayDecides) {
    auto* a = new tNum(1);
    auto* b = new tErr(kErrDiv0);
    auto* c = new tErr(kErrNA);
    EXPECT_EQ(ErrorOf(Call().Array({a, b, c}, 3).Run(kSum)), kErrDiv0);
    EXPECT_EQ(ErrorOf(Call().Err(kErrRef).Err(kErrNA).Run(kSum)), kErrRef);
}

TEST(AggregateFunctions, ArrayTextAndBooleansAreSkipped) {
    auto* a = new tNum(2);
    auto* b = new tStr("5");
    auto* c = new tBool(true);
    EXPECT_EQ(NumberOf(Call().Array({a, b, c}, 3).Run(kSum)), 2);
}

TEST(AggregateFunctions, MinMaxProductLogicAndCounts) {
    EXPECT_EQ(NumberOf(Call().Num(-5).Missing().Run(kMax)), 0);
    EXPECT_EQ(NumberOf(Call().Num(-5).Num(-2).Run(kMax)), -2);
    EXPECT_EQ(NumberOf(Call().Num(4).Num(-2).Run(kMin)), -2);
    EXPECT_EQ(NumberOf(Call().Num(2).Num(3).Run(kProduct)), 6);
    auto t = Call().Bool(true).Missing().Run(kAnd);
    ASSERT_NE(dynamic_cast<const tBool*>(t.get()), nullptr);
    EXPECT_FALSE(dynamic_cast<const tBool*>(t.get())->m_value);
    EXPECT_EQ(NumberOf(Call().Num(1).Missing().Text("x").Bool(true).Run(kCount)), 3);
    EXPECT_EQ(NumberOf(Call().Num(1).Missing().Text("x").Bool(true).Run(kCountA)), 4);
}

struct RoundCase {
    int32_t fn;
    double x, digits, expected;
};

TEST(Rounding, TowardAndAwayFromZeroAtTheDigit) {
    const RoundCase cases[] = {
        {kRoundDown, 0.6, 1, 0.6},    {kTrunc, 1.4, 1, 1.4},       {kRoundUp, 2.001, 2, 2.01},
        {kRoundDown, -0.6, 1, -0.6},  {kRoundUp, -2.001, 2, -2.01}, {kRoundDown, 3.999, 2, 3.99},
        {kRoundUp, 3.001, 0, 4},      {kRound, 2.5, 0, 3},          {kRound, -2.5, 0, -3},
        {kRound, 1.005, 2, 1.01},     {kRound, 1234.5, -2, 1200},   {kRoundDown, 1299, -2, 1200},
        {kRoundUp, 1201, -2, 1300},   {kTrunc, -7.9, 0, -7},         {kRoundDown, 0.12345, 3.9, 0.123},
    };
    for (const RoundCase& c : cases)
        EXPECT_DOUBLE_EQ(NumberOf(Call().Num(c.x).Num(c.digits).Run(c.fn)), c.expected)
            << c.fn << "(" << c.x << ", " << c.digits << ")";
    EXPECT_EQ(NumberOf(Call().Num(-7.9).Run(kTrunc)), -7);  // digits left out
}

TEST(Rand, StaysWithinZeroAndOneAndChanges) {
    Call call;
    double previous = -1;
    int changes = 0;
    for (int i = 0; i < 1000; ++i) {
        const double v = NumberOf(call.Run(kRand));
        EXPECT_GE(v, 0.0);
        EXPECT_LT(v, 1.0);
        if (v != previous) ++changes;
        previous = v;
    }
    EXPECT_GT(changes, 990);
}

TEST(ErrorType, EveryErrorAndTheOthers) {
    const std::pair<uint8_t, double> known[] = {{kErrNull, 1}, {kErrDiv0, 2}, {kErrValue, 3}, {kErrRef, 4},
                                                {kErrName, 5}, {kErrNum, 6},  {kErrNA, 7}};
    for (const auto& [error, expected] : known) EXPECT_EQ(NumberOf(Call().Err(error).Run(kErrorType)), expected);
    EXPECT_EQ(ErrorOf(Call().Err(kErrEngine).Run(kErrorType)), kErrNA);
    EXPECT_EQ(ErrorOf(Call().Err(99).Run(kErrorType)), kErrNA);
    EXPECT_EQ(ErrorOf(Call().Num(3).Run(kErrorType)), kErrNA);
}

TEST(Overflow, InfiniteResultsBecomeNum) {
    EXPECT_EQ(ErrorOf(Call().Num(1000).Run(kExp)), kErrNum);
    EXPECT_EQ(ErrorOf(Call().Num(171).Run(kFact)), kErrNum);
    EXPECT_EQ(ErrorOf(Call().Num(10).Num(400).Run(kPower)), kErrNum);
    EXPECT_EQ(ErrorOf(Call().Num(1e308).Num(1e308).Run(kSum)), kErrNum);
    EXPECT_EQ(ErrorOf(Call().Num(1e308).Num(10).Run(kProduct)), kErrNum);
}

TEST(ErrorCodes, ArgumentErrorsComeBackAsTheirValues) {
    // Each error value read as an argument travels as its exception code and is
    // turned back into the same error by the callback.
    for (uint8_t error : {kErrNull, kErrDiv0, kErrValue, kErrRef, kErrName, kErrNum, kErrNA, kErrEngine}) {
        EXPECT_EQ(ErrorOf(Call().Err(error).Run(kSqrt)), error);
        EXPECT_EQ(ErrorOf(Call().Num(1).Err(error).Run(kRound)), error);
        EXPECT_EQ(ErrorOf(Call().Err(error).Num(1).Num(1).Run(kDate)), error);
    }
    EXPECT_EQ(ErrorOf(Call().Text("abc").Run(kSqrt)), kErrValue);  // 22529, text that is not a number
    EXPECT_EQ(ErrorOf(Call().Num(-1).Run(kSqrt)), kErrNum);
    EXPECT_EQ(ErrorOf(Call().Num(0).Num(0).Num(0).Run(kPmt)), kErrDiv0);
}

TEST(DateFunctions, SerialsOfTheTwoCenturiesAndTheShortFebruary) {
    EXPECT_EQ(NumberOf(Call().Num(2009).Num(7).Num(6).Run(kDate)), 40000);
    EXPECT_EQ(NumberOf(Call().Num(1900).Num(1).Num(1).Run(kDate)), 1);
    EXPECT_EQ(NumberOf(Call().Num(1900).Num(3).Num(1).Run(kDate)), 61);
    EXPECT_EQ(NumberOf(Call().Num(2023).Num(14).Num(1).Run(kDate)), NumberOf(Call().Num(2024).Num(2).Num(1).Run(kDate)));
    EXPECT_EQ(NumberOf(Call().Num(109).Num(7).Num(6).Run(kDate)), 40000);
    // The counted 29 February 1900 is reached from either side.
    EXPECT_EQ(NumberOf(Call().Num(1900).Num(2).Num(29).Run(kDate)), 60);
    EXPECT_EQ(NumberOf(Call().Num(1900).Num(3).Num(0).Run(kDate)), 60);
    EXPECT_EQ(NumberOf(Call().Num(1900).Num(1).Num(60).Run(kDate)), 60);
    EXPECT_EQ(NumberOf(Call().Num(1900).Num(1).Num(61).Run(kDate)), 61);
    EXPECT_EQ(NumberOf(Call().Num(0).Num(1).Num(1).Run(kDate)), 1);
    EXPECT_EQ(ErrorOf(Call().Num(0).Num(0).Num(1).Run(kDate)), kErrNum);
    EXPECT_EQ(ErrorOf(Call().Num(10000).Num(1).Num(1).Run(kDate)), kErrNum);
    EXPECT_EQ(ErrorOf(Call().Num(-1).Num(1).Num(1).Run(kDate)), kErrNum);
    // Month and day are floored; the day is limited to -32768..32767.
    EXPECT_EQ(NumberOf(Call().Num(2000).Num(1.9).Num(1.9).Run(kDate)), 36526);
    EXPECT_EQ(NumberOf(Call().Num(2000).Num(1).Num(-40000).Run(kDate)),
              NumberOf(Call().Num(2000).Num(1).Num(-32768).Run(kDate)));
    // DATE(1, -10, 1) passes the month check and is 1901-01-01 moved back 11 months.
    EXPECT_EQ(NumberOf(Call().Num(1).Num(-10).Num(1).Run(kDate)), 32);
}

}  // namespace
