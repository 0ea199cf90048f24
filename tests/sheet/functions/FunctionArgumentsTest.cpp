// The one-question argument readers and the owned-token slot that the function
// bodies share, over every kind of argument token, in a workbook with a few cells.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/foundation/Locale.h"
#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/ISpreadSheet.h"
#include "sheet/engine/NewWorkbook.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/FormulaLinks.h"
#include "sheet/functions/FunctionArguments.h"

using namespace VRN::TL_Engine;
using namespace VRN::TL_Engine::FormulaEvaluation;

namespace {

class ArgumentQuestions : public ::testing::Test {
protected:
    void SetUp() override {
        platform::foundation::Locale::setCurrent(platform::foundation::Locale("en_US"));
        m_book.reset(CreateWorkbook(&m_strings, &m_registry));
        // Row 0: A empty, B 5, C "abc", D TRUE, E FALSE.
        Set(0, 1, TCellValue::Number(5));
        Set(0, 2, TCellValue::String(m_book->GetStringTable().AddString(new CsString("abc"))));
        Set(0, 3, TCellValue::Boolean(true));
        Set(0, 4, TCellValue::Boolean(false));
    }
    void Set(int row, int col, const TCellValue& v) {
        TCellData cell(row, col);
        cell.m_value = v;
        m_book->GetSheet(0)->SetCell(cell);
    }

    VRN::TL_App::WorkbookStrings m_strings;
    BuiltInFunctionRegistry m_registry;
    std::unique_ptr<CWorkbook> m_book;
};

OperandToken* Ref(int row, int col) {
    return new tRef(tRef::kCode, static_cast<uint16_t>(row), static_cast<uint16_t>(col));
}
OperandToken* ArrayOf(ConstantOperandToken* first, ConstantOperandToken* second) {
    std::vector<const ConstantOperandToken*> raw{first, second};
    auto* a = new tArray(raw, 2);
    delete first;
    delete second;
    return a;
}

struct Case {
    const char* name;
    OperandToken* (*make)();
    bool blank;
    bool nonText;
    bool logical;
};

TEST_F(ArgumentQuestions, EachKindOfArgument) {
    const Case cases[] = {
        {"left-out argument", []() -> OperandToken* { return new tMissArg(); }, true, true, false},
        {"empty cell", [] { return Ref(0, 0); }, true, true, false},
        {"number cell", [] { return Ref(0, 1); }, false, true, false},
        {"text cell", [] { return Ref(0, 2); }, false, false, false},
        {"TRUE cell", [] { return Ref(0, 3); }, false, true, true},
        {"FALSE cell", [] { return Ref(0, 4); }, false, true, false},
        {"text", []() -> OperandToken* { return new tStr("abc"); }, false, false, false},
        {"empty text", []() -> OperandToken* { return new tStr(""); }, false, false, false},
        {"number", []() -> OperandToken* { return new tNum(2.5); }, false, true, false},
        {"TRUE", []() -> OperandToken* { return new tBool(true); }, false, true, true},
        {"FALSE", []() -> OperandToken* { return new tBool(false); }, false, true, false},
        {"error", []() -> OperandToken* { return new tErr(kErrNA); }, false, true, false},
        // The formula's cell (50, 10) meets neither area: #VALUE!.
        {"area of TRUE and FALSE", []() -> OperandToken* { return new tArea(0, 3, 0, 4); }, false, true, false},
        {"single-cell area of TRUE", []() -> OperandToken* { return new tArea(0, 3, 0, 3); }, false, true, false},
        // A column area meets the formula's row at its cell (50, 2), which is empty.
        {"area meeting the row at an empty cell", []() -> OperandToken* { return new tArea(0, 2, 60, 2); }, true,
         true, false},
        {"array starting with text", [] { return ArrayOf(new tStr("x"), new tNum(1)); }, false, false, false},
        {"array starting with TRUE", [] { return ArrayOf(new tBool(true), new tNum(1)); }, false, true, false},
        {"array starting empty", [] { return ArrayOf(new tMissArg(), new tNum(1)); }, false, true, false},
    };
    TCellRef cell(50, 10);
    EvaluationContext context(&cell, m_book->GetSheet(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<OperandToken> token(c.make());
        EXPECT_EQ(IsBlankArgument(*token, context), c.blank);
        EXPECT_EQ(IsNonTextArgument(*token, context), c.nonText);
        EXPECT_EQ(ReadLogicalValue(*token, context), c.logical);
    }
}

// Counts live instances so the slot's deletions can be seen.
struct CountedNumber : tNum {
    explicit CountedNumber(int& live) : tNum(1), m_live(live) { ++m_live; }
    ~CountedNumber() override { --m_live; }
    int& m_live;
};

TEST(OwnedTokenSlot, StoresReplacesAndDeletes) {
    int live = 0;
    {
        std::unique_ptr<OperandToken> slot;
        auto* first = new CountedNumber(live);
        ReplaceOwnedToken(slot, first);
        ReplaceOwnedToken(slot, first);  // the same object again: kept, not freed
        EXPECT_EQ(slot.get(), first);
        EXPECT_EQ(live, 1);
        auto* second = new CountedNumber(live);
        ReplaceOwnedToken(slot, second);
        EXPECT_EQ(slot.get(), second);
        EXPECT_EQ(live, 1);
        ReplaceOwnedToken(slot, nullptr);
        EXPECT_EQ(live, 0);
        ReplaceOwnedToken(slot, new CountedNumber(live));
        EXPECT_EQ(live, 1);
    }
    EXPECT_EQ(live, 0);
}

TEST(CellValueTokens, ErrorKindsBecomeTheirErrorValues) {
    const uint8_t expected[8] = {kErrValue, kErrDiv0, kErrNum, kErrValue, kErrName, kErrRef, kErrNA, kErrNull};
    for (int kind = 0; kind < 8; ++kind) {
        std::unique_ptr<OperandToken> t(MakeTokenFromCellValue(TCellValue::Error(kind), nullptr, true));
        auto* e = dynamic_cast<const tErr*>(t.get());
        ASSERT_NE(e, nullptr) << kind;
        EXPECT_EQ(e->m_value, expected[kind]) << kind;
    }
    EXPECT_EQ(MakeTokenFromCellValue(TCellValue::Error(8), nullptr, true), nullptr);
    std::unique_ptr<OperandToken> n(MakeTokenFromCellValue(TCellValue::Number(2), nullptr, true));
    EXPECT_TRUE(CameFromCell(*n));
}

// Column A holds its row number + 1 in rows 0-9, column B ten times that.
TEST_F(ArgumentQuestions, ImplicitIntersectionOfAnArea) {
    for (int r = 0; r < 10; ++r) {
        Set(r + 20, 0, TCellValue::Number(r + 1));
        Set(r + 20, 1, TCellValue::Number(10 * (r + 1)));
    }
    struct AreaCase {
        TCellRef formula;
        tArea area;
        double number;  // 0 for #VALUE!
    };
    const AreaCase cases[] = {
        {{24, 2}, tArea(20, 0, 29, 0), 5},    // C25 with A21:A30 meets A25
        {{24, 2}, tArea(29, 0, 20, 0), 5},    // corners in either order
        {{24, 2}, tArea(20, 0, 29, 1), 0},    // two columns: no single value
        {{24, 2}, tArea(29, 1, 20, 0), 0},
        {{24, 0}, tArea(20, 0, 29, 0), 0},    // the formula inside the area
        {{40, 1}, tArea(22, 0, 22, 1), 30},   // below a single row: the cell in its column
        {{40, 5}, tArea(22, 0, 22, 1), 0},    // neither row nor column shared
        {{40, 5}, tArea(27, 1, 27, 1), 80},   // a single cell is always its own value
    };
    for (const AreaCase& c : cases) {
        EvaluationContext context(&c.formula, m_book->GetSheet(0));
        std::unique_ptr<OperandToken> t(EvaluateArea(c.area, context));
        if (c.number == 0) {
            auto* e = dynamic_cast<const tErr*>(t.get());
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->m_value, kErrValue);
        } else {
            auto* n = dynamic_cast<const tNum*>(t.get());
            ASSERT_NE(n, nullptr);
            EXPECT_EQ(n->m_value, c.number);
        }
    }
}

}  // namespace
