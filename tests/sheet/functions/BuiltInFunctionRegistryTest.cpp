// The function registry: argument shapes and counts by BIFF index, the shared
// unsupported function, registration rules and the names for formula text.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "base/core/CsException.h"
#include "sheet/app/WorkbookStrings.h"
#include "sheet/functions/BuiltInFunction.h"

using namespace VRN::TL_Engine;

namespace {

struct CountCase {
    int32_t biff;
    int32_t shape;
    int minArgs, maxArgs;
    std::vector<size_t> accepted, refused;
};

TEST(BuiltInFunctionRegistry, ArgumentCountsFollowTheSpecs) {
    BuiltInFunctionRegistry registry;
    const CountCase cases[] = {
        {4, 18, 1, 30, {1, 30}, {0, 31}},     // SUM
        {62, 14, 1, 2, {1, 2}, {0, 3}},       // IRR
        {102, 17, 3, 4, {3, 4}, {2, 5}},      // VLOOKUP
        {100, 19, 2, 30, {2, 30}, {1, 31}},   // CHOOSE
        {29, 16, 2, 4, {2, 3, 4}, {1, 5}},    // INDEX
        {1, 15, 2, 3, {2, 3}, {1, 4}},        // IF
        {19, 0, 0, 0, {0}, {1}},              // PI
        {213, 2, 2, 2, {2}, {1, 3}},          // ROUNDDOWN
        {197, 5, 1, 2, {1, 2}, {0, 3}},       // TRUNC, same body as ROUNDDOWN
    };
    size_t count = 0;
    const BuiltInFunctionDescription* d = BuiltInFunctionDescriptions(count);
    for (const CountCase& c : cases) {
        const ArgumentSpec shape = MakeArgumentSpec(c.shape);
        EXPECT_EQ(SpecMinArgs(shape), c.minArgs) << c.biff;
        EXPECT_EQ(SpecMaxArgs(shape), c.maxArgs) << c.biff;
        for (size_t n : c.accepted) EXPECT_TRUE(SpecAcceptsArgCount(shape, n)) << c.biff << " " << n;
        for (size_t n : c.refused) EXPECT_FALSE(SpecAcceptsArgCount(shape, n)) << c.biff << " " << n;
        // The formula-text description agrees with the shape.
        for (size_t i = 0; i < count; ++i)
            if (d[i].biffIndex == c.biff) {
                EXPECT_EQ(d[i].minArgs, c.minArgs) << c.biff;
                EXPECT_EQ(d[i].maxArgs, c.maxArgs) << c.biff;
            }
        const BuiltInFunction& f = registry.GetFunction(c.biff);
        EXPECT_TRUE(f.IsSupported()) << c.biff;
        EXPECT_EQ(f.MinArgs(), c.minArgs) << c.biff;
        EXPECT_EQ(f.MaxArgs(), c.maxArgs) << c.biff;
        std::vector<OperandToken*> args(40, nullptr);
        for (size_t n : c.accepted) EXPECT_TRUE(f.AcceptsArgCount(args.data(), args.data() + n)) << c.biff << " " << n;
        for (size_t n : c.refused) EXPECT_FALSE(f.AcceptsArgCount(args.data(), args.data() + n)) << c.biff << " " << n;
    }
}

TEST(BuiltInFunctionRegistry, SpecShapesGiveTheirCounts) {
    // Shape 14: a reference group then an optional value group.
    const ArgumentSpec spec14 = MakeArgumentSpec(14);
    EXPECT_EQ(SpecMinArgs(spec14), 1);
    EXPECT_EQ(SpecMaxArgs(spec14), 2);
    EXPECT_TRUE(SpecAcceptsArgCount(spec14, 1));
    EXPECT_TRUE(SpecAcceptsArgCount(spec14, 2));
    EXPECT_FALSE(SpecAcceptsArgCount(spec14, 0));
    // Shape 17: 3 or 4.
    const ArgumentSpec spec17 = MakeArgumentSpec(17);
    EXPECT_FALSE(SpecAcceptsArgCount(spec17, 2));
    EXPECT_TRUE(SpecAcceptsArgCount(spec17, 3));
    EXPECT_TRUE(SpecAcceptsArgCount(spec17, 4));
    EXPECT_FALSE(SpecAcceptsArgCount(spec17, 5));
}

TEST(BuiltInFunctionRegistry, UnregisteredIndexGivesTheUnsupportedFunction) {
    BuiltInFunctionRegistry registry;
    for (int32_t index : {26, 64, 255, -1}) {
        BuiltInFunction& f = registry.GetFunction(index);
        EXPECT_FALSE(f.IsSupported());
        EXPECT_EQ(f.MinArgs(), 0);
        EXPECT_EQ(f.MaxArgs(), 0);
        OperandToken* one = nullptr;
        EXPECT_TRUE(f.AcceptsArgCount(&one, &one));
        EXPECT_FALSE(f.AcceptsArgCount(&one, &one + 1));
        EvaluationContext context(nullptr, nullptr);
        try {
            f.Evaluate(&one, &one, context);
            ADD_FAILURE() << "unsupported function evaluated";
        } catch (const CsException& e) {
            EXPECT_EQ(e.code, 22541);
        }
        EXPECT_EQ(&f, &registry.GetFunction(64));
    }
}

TEST(BuiltInFunctionRegistry, FirstRegistrationStays) {
    BuiltInFunctionRegistry registry;
    BuiltInFunction* sum = registry.Lookup(4);
    EXPECT_FALSE(registry.Register(4, new UnsupportedFunction()));
    EXPECT_EQ(registry.Lookup(4), sum);
    EXPECT_TRUE(registry.Register(64, new UnsupportedFunction()));
    EXPECT_NE(registry.Lookup(64), registry.Lookup(26));
}

TEST(BuiltInFunctionRegistry, TwoRegistriesOwnTheirFunctions) {
    auto first = std::make_unique<BuiltInFunctionRegistry>();
    BuiltInFunctionRegistry second;
    BuiltInFunction* sum = second.Lookup(4);
    first.reset();
    EXPECT_TRUE(sum->IsSupported());
    EXPECT_EQ(sum->MaxArgs(), 30);
}

TEST(BuiltInFunctionName, NamesByBiffIndex) {
    VRN::TL_App::WorkbookStrings strings;
    const std::pair<int32_t, const char*> named[] = {{4, "SUM"}, {0, "COUNT"}, {261, "ERROR.TYPE"}, {130, "T"},
                                                     {131, "N"}, {367, "VARA"}, {102, "VLOOKUP"}};
    for (const auto& [index, name] : named) {
        std::unique_ptr<CsString> a(GetBuiltInFunctionName(index, strings));
        std::unique_ptr<CsString> b(GetBuiltInFunctionName(index, strings));
        ASSERT_TRUE(a) << index;
        EXPECT_TRUE(a->Equals(name)) << index;
        EXPECT_NE(a.get(), b.get());
        EXPECT_TRUE(*a == *b);
    }
    for (int32_t index : {8, 26, 28, 61, 64, 75, 78, 255, -4}) EXPECT_EQ(GetBuiltInFunctionName(index, strings), nullptr);
}

TEST(BuiltInFunctionRegistry, HoldsEveryFunctionOfTheNameTable) {
    BuiltInFunctionRegistry registry;
    EXPECT_EQ(registry.GetCount(), 120u);
    size_t count = 0;
    const BuiltInFunctionDescription* d = BuiltInFunctionDescriptions(count);
    for (size_t i = 0; i < count; ++i)
        EXPECT_TRUE(registry.Lookup(d[i].biffIndex)->IsSupported()) << BuiltInFunctionNameAt(d[i].nameIndex);
}

TEST(BuiltInFunctionName, TableAgreesWithTheWorkbookStrings) {
    // Every description's name index names a function whose workbook name equals ours.
    VRN::TL_App::WorkbookStrings strings;
    size_t count = 0;
    const BuiltInFunctionDescription* d = BuiltInFunctionDescriptions(count);
    ASSERT_EQ(count, 120u);
    std::set<int> seen;
    for (size_t i = 0; i < count; ++i) {
        std::unique_ptr<CsString> name(strings.GetFunctionName(d[i].nameIndex));
        EXPECT_TRUE(name->Equals(BuiltInFunctionNameAt(d[i].nameIndex))) << d[i].nameIndex;
        std::unique_ptr<CsString> byIndex(GetBuiltInFunctionName(d[i].biffIndex, strings));
        ASSERT_TRUE(byIndex);
        EXPECT_TRUE(*byIndex == *name);
        EXPECT_TRUE(seen.insert(d[i].biffIndex).second);
    }
    EXPECT_STREQ(BuiltInFunctionNameAt(90), "EFFECT");
    EXPECT_STREQ(BuiltInFunctionNameAt(94), "NOMINAL");
    EXPECT_EQ(BuiltInFunctionNameAt(122), nullptr);
}

}  // namespace
