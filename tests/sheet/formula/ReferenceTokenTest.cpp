// Reference token operations: moving, corners, slices, containment, iteration
// over areas on one sheet and across sheets, and reference lists.
#include "FormulaTestSupport.h"

#include "sheet/formula/FormulaReferences.h"

namespace formula_test {
namespace {

constexpr uint16_t kRel = 0xC000;

TEST(ReferenceTokens, MovingStaysOnTheGrid) {
    tRef a1(0x24, 0, kRel);
    EXPECT_EQ(CodeOf([&] { a1.Offset(-1, 0, false); }), 22533);
    EXPECT_EQ(a1.Row(), 0);
    tRef abs(0x24, 0, 0);
    abs.Offset(-1, 0, false);
    EXPECT_EQ(abs.Row(), 0);
    tRef iv1(0x24, 0, kRel | 255);
    EXPECT_EQ(CodeOf([&] { iv1.Offset(0, 1, false); }), 22533);
    tRef b2(0x24, 1, kRel | 1);
    b2.Offset(2, 3, false);
    EXPECT_EQ(b2.Row(), 3);
    EXPECT_EQ(b2.Column(), 4);
    EXPECT_FALSE(b2.IsRowAbsolute());
}

TEST(ReferenceTokens, CornersSlicesAndContainment) {
    tArea area(1, kRel | 1, 2, 2);  // B2:$C$3
    std::unique_ptr<tRef> first(area.FirstCell(true)), last(area.LastCell(false));
    EXPECT_FALSE(first->IsRowAbsolute());
    EXPECT_FALSE(last->IsRowAbsolute());
    std::unique_ptr<tArea> col(area.ColumnSlice(1));
    EXPECT_EQ(col->FirstColumn(), 2);
    EXPECT_EQ(col->LastRow(), 2);
    std::unique_ptr<tArea> row(area.RowSlice(1));
    EXPECT_EQ(row->FirstRow(), 2);
    EXPECT_EQ(row->Width(), 2);
    EXPECT_FALSE(area.Contains(tRef(0x24, 4, 3)));
    EXPECT_TRUE(area.Contains(tRef(0x24, 2, 2)));
    std::vector<std::pair<int, int>> cells;
    for (const tRef& r : area) cells.emplace_back(r.Row(), r.Column());
    EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {2, 1}, {2, 2}}));
}

TEST_F(FormulaFixture, ThreeDimensionalAreasIterateSheetBySheet) {
    int32_t span = FakeLinks::ForSheets(*wb, 0, 1);
    tArea3d area(static_cast<uint16_t>(span), 0, kRel, 0, kRel | 1);  // Sheet1:Data!A1:B1
    TCellRef cell(0, 0);
    EvaluationContext ctx(&cell, Sheet());
    Iteratable_tArea3d it(area, &ctx);
    std::vector<std::tuple<int, int, int>> seen;
    for (auto c = it.begin(); c != it.end(); ++c) {
        int32_t f, l;
        GetSheetRangeOfXti(*Sheet(), c->GetXti(), f, l);
        seen.emplace_back(f, c->Row(), c->Column());
    }
    EXPECT_EQ(seen, (std::vector<std::tuple<int, int, int>>{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}}));
    int32_t dataOnly = FakeLinks::ForSheets(*wb, 1, 1);
    EXPECT_TRUE(it.Contains(tRef3d(0x3A, static_cast<uint16_t>(dataOnly), 0, 1)));
    EXPECT_FALSE(it.Contains(tRef3d(0x3A, static_cast<uint16_t>(dataOnly), 1, 1)));
    // An entry naming sheets beyond the workbook's cannot be walked.
    links.xti.emplace_back(0, 7);
    Iteratable_tArea3d beyond(tArea3d(static_cast<uint16_t>(links.xti.size() - 1), 0, 0, 0, 0), &ctx);
    EXPECT_EQ(CodeOf([&] { beyond.begin(); }), 22533);
}

TEST_F(FormulaFixture, ReferenceListsCarryTheSheet) {
    std::unique_ptr<tRefList> list(MakeRefListFromRef(tRef(0x24, 2, 0xC003), *Sheet(1)));
    ASSERT_EQ(list->m_members.size(), 1u);
    auto* r = dynamic_cast<tRef3d*>(list->m_members[0].get());
    ASSERT_NE(r, nullptr);
    int32_t f, l;
    GetSheetRangeOfXti(*Sheet(), r->GetXti(), f, l);
    EXPECT_EQ(f, 1);
    EXPECT_EQ(r->Column(), 3);
    tRefList both(*list, *list);
    EXPECT_EQ(both.m_members.size(), 2u);
    EXPECT_EQ(both.GetXti(), r->GetXti());
}

class SlotProbe : public OperandVisitor {
public:
    void Visit(const tMissArg&) override { slot = 0; }
    void Visit(const tStr&) override { slot = 1; }
    void Visit(const tErr&) override { slot = 2; }
    void Visit(const tBool&) override { slot = 3; }
    void Visit(const tInt&) override { slot = 4; }
    void Visit(const tNum&) override { slot = 5; }
    void Visit(const tArray&) override { slot = 6; }
    void Visit(const tRef&) override { slot = 7; }
    void Visit(const tArea&) override { slot = 8; }
    void Visit(const tRef3d&) override { slot = 9; }
    void Visit(const tArea3d&) override { slot = 10; }
    void Visit(const tRefList&) override { slot = 11; }
    int slot = -1;
};

TEST(ReferenceTokens, OperandSlots) {
    SlotProbe p;
    tInt(3).AcceptOperand(p);
    EXPECT_EQ(p.slot, 4);
    TCellRef cell(0, 0);
    EvaluationContext ctx(&cell, nullptr);
    Iteratable_tArea3d it(tArea3d(), &ctx);
    it.AcceptOperand(p);
    EXPECT_EQ(p.slot, 10);
}

}  // namespace
}  // namespace formula_test
