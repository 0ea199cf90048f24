// Workbook texts: table positions callers rely on and empty strings past the ends.
#include <gtest/gtest.h>

#include <memory>

#include "sheet/app/WorkbookStrings.h"

using VRN::TL_App::WorkbookStrings;

namespace {
bool Is(CsString* s, const char* expected) {
    std::unique_ptr<CsString> owned(s);
    return owned && *owned == CsString(expected);
}
}  // namespace

TEST(WorkbookStrings, Tables) {
    WorkbookStrings w;
    EXPECT_TRUE(Is(w.GetLiteral(0), "TRUE"));
    EXPECT_TRUE(Is(w.GetLiteral(9), "#NULL!"));
    EXPECT_TRUE(Is(w.GetLiteral(21), "Clipboard"));
    EXPECT_TRUE(Is(w.GetLiteral(36), " "));
    EXPECT_TRUE(Is(w.GetLiteral(45), ";"));
    EXPECT_TRUE(Is(w.GetLiteral(50), "yyyy/m/d h:mm AM/PM;@"));
    EXPECT_TRUE(Is(w.GetFunctionName(36), "TRUE"));
    EXPECT_TRUE(Is(w.GetFunctionName(0), "ABS"));
    EXPECT_TRUE(Is(w.GetFunctionName(121), "VLOOKUP"));
    EXPECT_TRUE(Is(w.GetNumberFormat(23), "_(#,##0_);(#,##0)"));
    EXPECT_TRUE(Is(w.GetNumberFormat(13), "# ?\?/?\?"));
    EXPECT_TRUE(Is(w.GetNumberFormat(5), "\"$\"#,##0_);(\"$\"#,##0)"));
}

TEST(WorkbookStrings, PastTheEndIsEmpty) {
    WorkbookStrings w;
    EXPECT_TRUE(Is(w.GetLiteral(51), ""));
    EXPECT_TRUE(Is(w.GetFunctionName(122), ""));
    EXPECT_TRUE(Is(w.GetNumberFormat(36), ""));
    EXPECT_TRUE(Is(w.GetCurrencySymbol(5), ""));
    EXPECT_TRUE(Is(w.GetCurrencySymbol(0), ""));  // no resource: empty default
}

TEST(WorkbookStrings, CurrencySymbolsFromResource) {
    WorkbookStrings w([](const std::string& key) { return key == "SymbolDirectiveEuro" ? std::string("\xE2\x82\xAC") : std::string(); });
    std::unique_ptr<CsString> euro(w.GetCurrencySymbol(2));
    ASSERT_EQ(euro->GetLength(), 1u);
    EXPECT_EQ(euro->At(0), u'\u20AC');
    EXPECT_TRUE(Is(w.GetCurrencySymbol(1), ""));
}
