// Mathematical worksheet functions over literal arguments: domains, the
// division-by-zero cases of POWER, MOD, LOG and ATAN2, and decimal rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "sheet/formula/FormulaTokens.h"
#include "sheet/functions/BuiltInFunction.h"

using namespace VRN::TL_Engine;
using namespace VRN::TL_Engine::FormulaEvaluation;

namespace {

constexpr double kMissing = std::numeric_limits<double>::signaling_NaN();

struct MathCase {
    int32_t biff;
    std::vector<double> args;  // kMissing stands for a left-out argument
    double expected;           // ignored when error is set
    int error;                 // -1 for a number result
};

std::unique_ptr<OperandToken> Evaluate(const MathCase& c) {
    BuiltInFunctionRegistry registry;
    std::vector<std::unique_ptr<OperandToken>> owned;
    std::vector<OperandToken*> raw;
    for (double a : c.args) {
        if (std::isnan(a)) owned.emplace_back(new tMissArg());
        else owned.emplace_back(new tNum(a));
        raw.push_back(owned.back().get());
    }
    EvaluationContext context(nullptr, nullptr);
    return std::unique_ptr<OperandToken>(
        registry.GetFunction(c.biff).Evaluate(raw.data(), raw.data() + raw.size(), context));
}

TEST(MathFunctions, DomainsErrorsAndResults) {
    const double inf = std::numeric_limits<double>::infinity();
    const double pi = 3.141592653589793;
    const MathCase cases[] = {
        {20, {-1}, 0, kErrNum},            // SQRT
        {22, {0}, 0, kErrNum},             // LN
        {98, {1.5}, 0, kErrNum},           // ASIN
        {233, {0.5}, 0, kErrNum},          // ACOSH
        {234, {1}, 0, kErrNum},            // ATANH, open bound
        {234, {-1}, 0, kErrNum},
        {184, {0}, 1, -1},                 // FACT
        {184, {3.9}, 6, -1},
        {184, {20}, 2432902008176640000.0, -1},
        {184, {65}, 0, kErrNum},
        {184, {-1}, 0, kErrNum},
        {337, {0, -1}, 0, kErrDiv0},       // POWER
        {337, {0.5, -1023}, 0, kErrDiv0},
        {337, {-8, 1.0 / 3}, 0, kErrNum},
        {337, {0, 0}, 1, -1},
        {337, {2, 10}, 1024, -1},
        {39, {-3, 2}, 1, -1},              // MOD takes the sign of the divisor
        {39, {3, -2}, -1, -1},
        {39, {5, 0}, 0, kErrDiv0},
        {109, {100}, 2, -1},               // LOG
        {109, {1000, 10}, 3, -1},
        {109, {8, 2}, 3, -1},
        {109, {8, 1}, 0, kErrDiv0},
        {109, {0, 10}, 0, kErrNum},
        {109, {100, kMissing}, 0, kErrNum},
        {109, {8, -2}, 0, kErrNum},
        {97, {0, 0}, 0, kErrDiv0},         // ATAN2
        {97, {1, 1}, pi / 4, -1},
        {97, {-1, 0}, pi, -1},
        {97, {-1, -0.0}, pi, -1},          // a negative zero still gives +pi
        {27, {2.5, 0}, 3, -1},             // ROUND
        {27, {-2.5, 0}, -3, -1},
        {27, {1234.5, -2}, 1200, -1},
        {27, {1.26, 1.9}, 1.3, -1},
        {27, {5, -400}, 0, -1},
        {25, {-1.5}, -2, -1},              // INT
        {24, {-inf}, 0, kErrNum},          // ABS
        {24, {-2}, 2, -1},
        {21, {1000}, 0, kErrNum},          // EXP
        {343, {pi}, 180, -1},              // DEGREES
        {342, {180}, pi, -1},              // RADIANS
    };
    for (const MathCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "function " << c.biff << " of " << c.args[0]);
        const auto r = Evaluate(c);
        if (c.error >= 0) {
            auto* e = dynamic_cast<const tErr*>(r.get());
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->m_value, c.error);
        } else {
            auto* n = dynamic_cast<const tNum*>(r.get());
            ASSERT_NE(n, nullptr);
            EXPECT_DOUBLE_EQ(n->m_value, c.expected);
        }
    }
}

}  // namespace
