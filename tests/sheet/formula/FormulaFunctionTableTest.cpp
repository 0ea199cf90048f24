// The formula-text function table against the registry and its descriptions: both
// come from one data file, so every implemented function must read the same here.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "sheet/formula/FormulaFunctionTable.h"
#include "sheet/functions/BuiltInFunction.h"

using namespace VRN::TL_Engine;

namespace {

int32_t ClassFromWord(uint32_t word, int32_t argument) {
    // Result first; an argument past the word takes the last argument group.
    int32_t last = 0;
    for (int32_t k = 0; k <= argument && k < 10; ++k) {
        int32_t group = static_cast<int32_t>((word >> (3 * (k + 1))) & 7);
        if (group == 0) break;
        last = group;
    }
    return last;
}

TEST(FormulaFunctionTable, ImplementedFunctionsReadAsTheirDescriptions) {
    size_t count = 0;
    const BuiltInFunctionDescription* d = BuiltInFunctionDescriptions(count);
    ASSERT_NE(d, nullptr);
    for (size_t i = 0; i < count; ++i) {
        const char* name = BuiltInFunctionNameAt(d[i].nameIndex);
        ASSERT_NE(name, nullptr);
        const FormulaFunctionInfo* info = FindFunctionByIndex(d[i].biffIndex);
        ASSERT_NE(info, nullptr) << name;
        EXPECT_STREQ(info->name, name);
        EXPECT_EQ(info->minArgs, d[i].minArgs) << name;
        EXPECT_EQ(info->maxArgs, d[i].maxArgs) << name;
        EXPECT_EQ(FunctionReturnClass(*info), static_cast<int32_t>(d[i].classWord & 7)) << name;
        for (int32_t a = 0; a < d[i].maxArgs && a < 12; ++a) {
            int32_t expected = ClassFromWord(d[i].classWord, a);
            // IF reads its condition as a value, as its argument shape says.
            if (std::strcmp(name, "IF") == 0 && a == 0) expected = 1;
            EXPECT_EQ(FunctionArgumentClass(*info, a), expected) << name << " argument " << a;
        }
        EXPECT_EQ(FindFunctionByName(CsString(name)), info) << name;
    }
}

TEST(FormulaFunctionTable, OtherFunctionsAreKnownButNotImplemented) {
    BuiltInFunctionRegistry registry;
    std::set<std::string> names;
    int32_t implemented = 0, others = 0;
    for (int32_t index = 0; index < 1024; ++index) {
        const FormulaFunctionInfo* info = FindFunctionByIndex(index);
        if (!info) {
            EXPECT_FALSE(registry.Lookup(index)->IsSupported()) << index;
            continue;
        }
        EXPECT_EQ(info->index, index);
        EXPECT_TRUE(names.insert(info->name).second) << info->name;
        EXPECT_LE(info->minArgs, info->maxArgs) << info->name;
        EXPECT_EQ(FindFunctionByName(CsString(info->name)), info) << info->name;
        (registry.Lookup(index)->IsSupported() ? implemented : others)++;
    }
    // Every registered function has an entry, and the table knows functions beyond them.
    EXPECT_EQ(static_cast<size_t>(implemented), registry.GetCount());
    EXPECT_GT(others, 0);
}

TEST(FormulaFunctionTable, EntriesByNameAndIndex) {
    struct Case {
        const char* typed;
        int32_t index;
        int minArgs, maxArgs;
        int32_t result, first, later;  // classes of the result, argument 0 and argument 5
    };
    const Case cases[] = {
        {"sum", 4, 1, 30, 1, 2, 2},          // implemented: one argument at least
        {"Count", 0, 1, 30, 1, 2, 2},
        {"CONCATENATE", 336, 1, 30, 1, 1, 1},
        {"choose", 100, 2, 30, 2, 1, 2},
        {"SUMPRODUCT", 228, 1, 30, 1, 4, 4},  // kept as a token, array arguments
        {"transpose", 83, 1, 1, 4, 4, 4},
        {"Error.Type", 261, 1, 1, 1, 1, 1},
        {"GETPIVOTDATA", 358, 2, 30, 1, 1, 2},
    };
    for (const Case& c : cases) {
        const FormulaFunctionInfo* info = FindFunctionByName(CsString(c.typed));
        ASSERT_NE(info, nullptr) << c.typed;
        EXPECT_EQ(info, FindFunctionByIndex(c.index)) << c.typed;
        EXPECT_EQ(info->minArgs, c.minArgs) << c.typed;
        EXPECT_EQ(info->maxArgs, c.maxArgs) << c.typed;
        EXPECT_EQ(FunctionReturnClass(*info), c.result) << c.typed;
        EXPECT_EQ(FunctionArgumentClass(*info, 0), c.first) << c.typed;
        EXPECT_EQ(FunctionArgumentClass(*info, 5), c.later) << c.typed;
    }
    EXPECT_EQ(FindFunctionByName(CsString("SUMS")), nullptr);
    EXPECT_EQ(FindFunctionByName(CsString("")), nullptr);
    EXPECT_EQ(FindFunctionByIndex(-1), nullptr);
    EXPECT_EQ(FindFunctionByIndex(kExternalFunctionIndex), nullptr);
}

}  // namespace
