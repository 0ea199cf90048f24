// Workbook: sheet names and the sheet list, views, date system, pools and the
// resolution of colours against palette and theme.
#include <gtest/gtest.h>

#include <memory>

#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/NewWorkbook.h"
#include "sheet/engine/Workbook.h"

using namespace VRN::TL_Engine;

namespace {

int CodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const CsException& e) {
        return e.code;
    }
    return 0;
}

class WorkbookFixture : public ::testing::Test {
protected:
    VRN::TL_App::WorkbookStrings strings;
    std::unique_ptr<CWorkbook> wb{CreateWorkbook(&strings, nullptr)};

    std::string NameAt(int i) {
        const CsString& n = wb->GetSheet(i)->GetName();
        std::string s;
        for (uint32_t k = 0; k < n.GetLength(); ++k) s += static_cast<char>(n.At(k));
        return s;
    }
};

}  // namespace

TEST_F(WorkbookFixture, InsertClampsPosition) {
    wb->InsertSheet(CsString("First"), -5);
    wb->InsertSheet(CsString("Last"), 99);
    ASSERT_EQ(wb->GetSheetCount(), 3);
    EXPECT_EQ(NameAt(0), "First");
    EXPECT_EQ(NameAt(1), "Sheet1");
    EXPECT_EQ(NameAt(2), "Last");
    EXPECT_EQ(wb->GetSheet(2)->GetRowLimit(), 65536);
    EXPECT_EQ(wb->GetSheetIndex(wb->GetSheet(2)), 2);
    EXPECT_EQ(wb->GetSheetIndex(wb->GetClipboardSheet()), -1);
}

TEST_F(WorkbookFixture, SheetNameRules) {
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {
        {"abcdefghijklmnopqrstuvwxyz01234", true},    // 31 units
        {"abcdefghijklmnopqrstuvwxyz012345", false},  // 32
        {"", false},
        {"'quoted", false},
        {"quoted'", true},
        {"a:b", false},
        {"a\tb", false},
        {"a*b", false},
        {"a/b", false},
        {"a?b", false},
        {"a[b", false},
        {"a]b", false},
        {"a\\b", false},
        {"Sheet1", false},  // taken
        {"Sheet 1", true},
    };
    for (const Case& c : cases) EXPECT_EQ(wb->IsValidSheetName(CsString(c.name), -1), c.valid) << c.name;
}

TEST_F(WorkbookFixture, NamesDifferingOnlyInCaseAreRejected) {
    // Formula text finds sheets by name ignoring case, so such names would be ambiguous.
    EXPECT_EQ(CodeOf([&] { wb->InsertSheet(CsString("SHEET1"), 1); }), 22544);
    EXPECT_EQ(wb->GetSheetCount(), 1);
    wb->InsertSheet(CsString("Data"), 1);
    EXPECT_EQ(CodeOf([&] { wb->RenameSheet(1, CsString("sheet1")); }), 22544);
    EXPECT_EQ(NameAt(1), "Data");
    wb->RenameSheet(1, CsString("DATA"));  // its own name in other case
    EXPECT_EQ(NameAt(1), "DATA");
    wb->RenameSheet(0, CsString("Sheet1"));  // own current name
    EXPECT_EQ(CodeOf([&] { wb->RenameSheet(0, CsString("Data")); }), 22544);
    // Non-ASCII letters fold too.
    wb->InsertSheet(CsString(u"Ärger"), 2);
    EXPECT_EQ(CodeOf([&] { wb->InsertSheet(CsString(u"äRGER"), 3); }), 22544);
}

TEST_F(WorkbookFixture, BadPositionsLeaveWorkbookUnchanged) {
    EXPECT_EQ(CodeOf([&] { wb->RenameSheet(5, CsString("X")); }), 22541);
    EXPECT_EQ(CodeOf([&] { wb->DeleteSheet(-1); }), 22541);
    EXPECT_EQ(CodeOf([&] { wb->MoveSheet(3, 0); }), 22541);
    EXPECT_EQ(wb->GetSheetCount(), 1);
    EXPECT_EQ(NameAt(0), "Sheet1");
}

TEST_F(WorkbookFixture, MoveAndDelete) {
    wb->InsertSheet(CsString("B"), 1);
    wb->InsertSheet(CsString("C"), 2);
    wb->MoveSheet(0, 99);
    EXPECT_EQ(NameAt(0), "B");
    EXPECT_EQ(NameAt(2), "Sheet1");
    wb->SnapshotFileOrder();
    ISpreadSheet* c = wb->GetSheet(1);
    EXPECT_EQ(wb->GetFileOrderIndex(c), 1);
    wb->DeleteSheet(1);
    EXPECT_EQ(wb->GetSheetCount(), 2);
    EXPECT_EQ(wb->GetFileOrderIndex(wb->GetSheet(1)), 2);
    EXPECT_EQ(wb->GetFileOrderIndex(nullptr), -1);
}

TEST_F(WorkbookFixture, BookViewsAndActiveSheet) {
    wb->SetBookViews({});
    ASSERT_EQ(wb->GetBookViews().size(), 1u);
    const TBookView& v = wb->GetBookViews()[0];
    EXPECT_EQ(v.Get(TBookView::kYWindow), 75u);
    EXPECT_EQ(v.Get(TBookView::kWindowWidth), 7500u);
    EXPECT_EQ(v.Get(TBookView::kWindowHeight), 5010u);
    EXPECT_FALSE(v.Has(TBookView::kActiveTab));
    EXPECT_EQ(wb->GetActiveSheet(), 0);
    EXPECT_FALSE(wb->AreBookViewsChanged());
    wb->SetActiveSheet(3);  // no such sheet
    EXPECT_FALSE(wb->AreBookViewsChanged());
    wb->InsertSheet(CsString("Two"), 1);
    wb->SetActiveSheet(1);
    EXPECT_EQ(wb->GetActiveSheet(), 1);
    EXPECT_TRUE(wb->AreBookViewsChanged());
}

TEST_F(WorkbookFixture, DateSystem) {
    wb->SetDateSystem(1905);
    EXPECT_EQ(wb->GetDateSystem(), 1900);
    wb->SetDateSystem(1904);
    EXPECT_EQ(wb->GetDateSystem(), 1904);
}

TEST(WorkbookPools, RefCountPool) {
    TL_RefCountPool<uint32_t> pool;
    int a = pool.Add(255);
    EXPECT_EQ(pool.Add(255), a);
    EXPECT_EQ(pool.GetRefCount(a), 2);
    pool.SetAt(5, 7);
    EXPECT_EQ(pool.GetCount(), 6);
    EXPECT_EQ(CodeOf([&] { pool.At(3); }), 22541);  // dead padding entry
    EXPECT_EQ(CodeOf([&] { pool.At(6); }), 22541);
    EXPECT_EQ(CodeOf([&] { pool.SetAt(-1, 0); }), 22541);
    EXPECT_EQ(CodeOf([&] { pool.SetAt(0x7FFFFFFF, 0); }), 22541);  // a wild index from a file
    EXPECT_EQ(pool.GetCount(), 6);
    pool.Clear();
    EXPECT_EQ(pool.GetCount(), 0);
}

TEST(WorkbookPools, PoolAndStringTable) {
    TL_Pool<CsString> pool;
    EXPECT_EQ(CodeOf([&] { pool.Add(nullptr); }), 22541);
    EXPECT_EQ(pool.Add(new CsString("a")), 0);
    EXPECT_EQ(CodeOf([&] { pool.At(1); }), 22541);
    EXPECT_EQ(CodeOf([&] { pool.At(-1); }), 22541);

    TL_StringTable t;
    bool isNew = false;
    EXPECT_EQ(t.FindOrAdd(new CsString("x"), isNew), 0);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(t.FindOrAdd(new CsString("x"), isNew), 0);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(t.FindOrAdd(new CsString("X"), isNew), 1);
    int rich = t.AddRichString(new CsString("y"), new TL_StringTable::Runs{1, 2});
    EXPECT_EQ(t.AddString(new CsString("y")), rich + 1);  // entries with runs never match
    EXPECT_TRUE(t.HasRuns(rich));
    EXPECT_EQ(t.GetRuns(rich).size(), 2u);
    EXPECT_EQ(CodeOf([&] { t.GetRuns(0); }), 22541);
    EXPECT_EQ(CodeOf([&] { t.GetString(99); }), 22541);
    EXPECT_EQ(CodeOf([&] { t.AddString(nullptr); }), 22541);
}

TEST_F(WorkbookFixture, FontNamesExact) {
    int arial = wb->AddFontName(new CsString("Arial"));
    EXPECT_EQ(arial, 0);
    EXPECT_EQ(wb->AddFontName(new CsString("ARIAL")), 1);
}

TEST_F(WorkbookFixture, ColourResolution) {
    EXPECT_EQ(resolve(TL_Color::Indexed(-1), *wb, 0x123456), 0x123456u);
    EXPECT_EQ(resolve(TL_Color::Indexed(2), *wb, 0), 0x0000FFu);
    EXPECT_EQ(resolve(TL_Color::RGB(0xABCDEF), *wb, 0), 0xABCDEFu);
    EXPECT_TRUE(isDefault(TL_Color::Indexed(-1), *wb));
    EXPECT_TRUE(isDefault(TL_Color::Indexed(64), *wb));
    EXPECT_FALSE(isDefault(TL_Color::RGB(0), *wb));
    EXPECT_EQ(getIndex(TL_Color::Indexed(70), *wb, 9), 9);
    EXPECT_EQ(getIndex(TL_Color::RGB(0x0000FF), *wb, -1), 2);  // red: entry 2 before 10
    // Equidistant from entries 3 (green) and 9 (white)? Use a two-entry palette instead.
    CWorkbook small(nullptr, nullptr);
    small.GetPalette().SetAt(0, 0x000000);
    EXPECT_EQ(getIndex(TL_Color::RGB(0xFFFFFF), small, -1), 0);  // one entry
    small.GetPalette().SetAt(1, 0x0000FF);
    small.GetPalette().SetAt(2, 0x000001);
    EXPECT_EQ(getIndex(TL_Color::RGB(0x000000), small, -1), 0);  // tie goes to the lowest index
    CWorkbook empty(nullptr, nullptr);
    EXPECT_EQ(CodeOf([&] { getIndex(TL_Color::RGB(0), empty, 0); }), 22541);
    EXPECT_EQ(CodeOf([&] { resolve(TL_Color::Theme(0, 0), empty, 0); }), 22541);
}

TEST(WorkbookColours, TintTable) {
    const uint32_t base = 79u | (129u << 8) | (189u << 16);
    struct Case {
        double tint;
        uint32_t r, g, b;
    } cases[] = {
        {0.4, 149, 179, 215}, {-0.25, 54, 96, 146}, {0.0, 79, 128, 189}, {-1.0, 0, 0, 0}, {1.0, 255, 255, 255},
    };
    for (const Case& c : cases) {
        uint32_t got = ApplyTint(base, c.tint);
        EXPECT_EQ(got & 0xFF, c.r) << c.tint;
        EXPECT_EQ((got >> 8) & 0xFF, c.g) << c.tint;
        EXPECT_EQ((got >> 16) & 0xFF, c.b) << c.tint;
    }
    CWorkbook wb(nullptr, nullptr);
    wb.GetThemeColours().SetAt(4, base);
    EXPECT_EQ(resolve(TL_Color::Theme(4, 0.4), wb, 0), ApplyTint(base, 0.4));
}

TEST_F(WorkbookFixture, CellHoldsFormulaAndTextOrder) {
    ISpreadSheet* s = wb->GetSheet(0);
    TCellData d(2, 2);
    d.m_nFormula = wb->GetFormulas().Add(new TCellFormula({0x1E, 1, 0}, {}));
    s->SetCell(d);
    TCellData dangling(3, 3);
    dangling.m_nFormula = 40;
    s->SetCell(dangling);
    EXPECT_TRUE(CellHoldsFormula(TCellRefEx(2, 2, s)));
    EXPECT_FALSE(CellHoldsFormula(TCellRefEx(3, 3, s)));
    EXPECT_FALSE(CellHoldsFormula(TCellRefEx(4, 4, s)));
    EXPECT_FALSE(CellHoldsFormula(TCellRefEx(2, 2, nullptr)));

    EXPECT_LT(CompareTextUnits(u"ab", 2, u"abc", 3), 0);
    EXPECT_GT(CompareTextUnits(u"b", 1, u"abc", 3), 0);
    EXPECT_EQ(CompareTextUnits(u"abc", 3, u"abc", 3), 0);
    EXPECT_LT(CompareTextUnits(u"B", 1, u"a", 1), 0);  // units, not letters

    EXPECT_EQ(CodeOf([&] { wb->AppendSheet(nullptr); }), 22541);
    EXPECT_EQ(wb->GetSheetCount(), 1);
}
