// Every registered function called with every kind of operand token in every
// argument position, including tokens a damaged file could hold (infinite and
// NaN numbers, reversed areas, 3-D references without a link table, reference
// lists, long texts): each call returns a result token and raises nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Locale.h"
#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/ISpreadSheet.h"
#include "sheet/engine/NewWorkbook.h"
#include "sheet/engine/Workbook.h"
#include "sheet/functions/BuiltInFunction.h"

using namespace VRN::TL_Engine;
using namespace VRN::TL_Engine::FormulaEvaluation;

namespace {

std::vector<std::function<OperandToken*()>> Kinds() {
    auto array = [](std::vector<ConstantOperandToken*> e, int cols) {
        std::vector<const ConstantOperandToken*> raw(e.begin(), e.end());
        auto* a = new tArray(raw, cols);
        for (auto* x : e) delete x;
        return a;
    };
    return {
        [] { return new tMissArg(); },
        [] { return new tStr(""); },
        [] { return new tStr("abc"); },
        [] { return new tStr(CsString(std::string(40000, 'w').c_str())); },
        [] { return new tStr("3/14/2024 13:30"); },
        [] { return new tErr(kErrNA); },
        [] { return new tErr(kErrEngine); },
        [] { return new tBool(true); },
        [] { return new tInt(65535); },
        [] { return new tNum(-1); },
        [] { return new tNum(1e308); },
        [] { return new tNum(std::numeric_limits<double>::infinity()); },
        [] { return new tNum(std::numeric_limits<double>::quiet_NaN()); },
        [] { return new tNum(2958466); },
        [=] { return array({new tNum(1), new tStr("a"), new tBool(false), new tErr(kErrDiv0)}, 2); },
        [=] { return array({new tNum(3)}, 1); },
        [] { return new tRef(tRef::kCode, 0, 0); },
        [] { return new tRef(tRef::kCode, 65535, 255); },
        [] { return new tArea(0, 0, 5, 3); },
        [] { return new tArea(5, 3, 0, 0); },  // corners reversed
        [] { return new tRef3d(tRef3d::kCode, 0, 1, 1); },
        [] { return new tArea3d(3, 0, 0, 2, 2); },
        [] {
            auto* list = new tRefList();
            list->m_members.emplace_back(new tArea3d(0, 0, 0, 1, 1));
            list->m_members.emplace_back(new tRef3d(tRef3d::kCode, 0, 2, 2));
            return list;
        },
    };
}

TEST(FunctionRobustness, EveryKindInEveryPositionGivesAResult) {
    platform::foundation::Locale::setCurrent(platform::foundation::Locale("en_US"));
    VRN::TL_App::WorkbookStrings strings;
    BuiltInFunctionRegistry registry;
    std::unique_ptr<CWorkbook> book(CreateWorkbook(&strings, &registry));
    ISpreadSheet* sheet = book->GetSheet(0);
    const TCellValue values[] = {TCellValue::Number(2), TCellValue::Boolean(true), TCellValue::Error(6),
                                 TCellValue::String(book->GetStringTable().AddString(new CsString("12")))};
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 4; ++c) {
            TCellData cell(r, c);
            cell.m_value = values[(r + c) % 4];
            sheet->SetCell(cell);
        }
    const auto kinds = Kinds();
    size_t count = 0;
    const BuiltInFunctionDescription* d = BuiltInFunctionDescriptions(count);
    TCellRef at(3, 10);
    EvaluationContext context(&at, sheet);
    for (size_t f = 0; f < count; ++f) {
        BuiltInFunction* fn = registry.Lookup(d[f].biffIndex);
        const int maxArgs = std::min(fn->MaxArgs(), 6);
        for (int n = fn->MinArgs(); n <= maxArgs; ++n)
            for (int position = 0; position < std::max(n, 1); ++position)
                for (const auto& kind : kinds) {
                    std::vector<std::unique_ptr<OperandToken>> owned;
                    std::vector<OperandToken*> args;
                    for (int i = 0; i < n; ++i) {
                        owned.emplace_back(i == position ? kind() : new tNum(i + 1));
                        args.push_back(owned.back().get());
                    }
                    std::unique_ptr<OperandToken> result;
                    try {
                        result.reset(fn->Evaluate(args.data(), args.data() + args.size(), context));
                    } catch (const CsException& e) {
                        ADD_FAILURE() << BuiltInFunctionNameAt(d[f].nameIndex) << " with " << n
                                      << " arguments raised " << e.code << " (argument " << position << ")";
                    }
                    EXPECT_TRUE(result || n == 0) << BuiltInFunctionNameAt(d[f].nameIndex);
                }
    }
}

}  // namespace
