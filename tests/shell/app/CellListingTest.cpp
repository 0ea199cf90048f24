// The cell listing of `lumora open` over a workbook built through the engine:
// types, raw values, displayed texts under number formats, formula texts and
// the CSV quoting of the values tables.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "base/core/PlatformString.h"
#include "platform/foundation/Locale.h"
#include "sheet/app/TallyraDocument.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/EvaluationContext.h"
#include "sheet/formula/FormulaEvaluator.h"
#include "sheet/formula/FormulaStringifier.h"
#include "shell/app/CellListing.h"

namespace {

using namespace VRN::TL_Engine;

CsString Text(const std::string& utf8) {
    lmstring u = LmstringFromPlatformString(utf8);
    return CsString(u.data(), static_cast<uint32_t>(u.size()));
}

class CellListing : public ::testing::Test {
protected:
    VRN::TL_App::TallyraDocument doc;
    CWorkbook* wb = nullptr;

    void SetUp() override {
        platform::foundation::Locale::setCurrent(platform::foundation::Locale("en_US"));
        doc.newWorkbook();
        wb = doc.getWorkbook();
        ASSERT_NE(wb, nullptr);
        ASSERT_GE(wb->GetSheetCount(), 1);
    }

    int32_t Format(const char* code) {
        int32_t pooled = wb->GetContentFormats().Add(new ExcelContentFormat(200 + wb->GetContentFormats().GetCount(), CsString(code)));
        return wb->GetCellFormats().Append(TCellFormat(0, pooled, 0, false, false));
    }
    void Put(const char* a1, const TCellValue& v, int32_t format = 0, int sheet = 0) {
        int32_t r, c;
        ParseCellRefText(CsString(a1), r, c);
        TCellData d(r, c);
        d.m_value = v;
        d.m_nFormat = format;
        wb->GetSheet(sheet)->SetCell(d);
    }
    void Number(const char* a1, double v, int32_t format = 0, int sheet = 0) { Put(a1, TCellValue::Number(v), format, sheet); }
    void String(const char* a1, const std::string& s, int32_t format = 0, int sheet = 0) {
        Put(a1, TCellValue::String(wb->GetStringTable().AddString(new CsString(Text(s)))), format, sheet);
    }
    // Parses the formula for its cell and stores it with the value it evaluates to.
    void Formula(const char* a1, const std::string& text, int32_t format = 0, int sheet = 0) {
        int32_t r, c;
        ParseCellRefText(CsString(a1), r, c);
        TCellRef at(r, c);
        EvaluationContext ctx(&at, wb->GetSheet(sheet));
        TCellFormula f;
        SetCellFormulaFileText(f, Text("=" + text), ctx);
        TCellData d(r, c);
        d.m_nFormat = format;
        d.m_nFormula = wb->GetFormulas().Add(new TCellFormula(f));
        EvaluateCellFormula(f, wb->GetSheet(sheet), at, d.m_value);
        wb->GetSheet(sheet)->SetCell(d);
    }
    std::string Listing() {
        std::ostringstream out;
        lumora::app::WriteCellListing(*wb, out);
        return out.str();
    }
};

TEST_F(CellListing, RowsCarryTypeValueDisplayedTextAndFormula) {
    wb->RenameSheet(0, CsString("Values, etc"));
    Number("A1", 1234.5678, Format("#,##0.00"));
    String("B1", "with \"quotes\" and, comma");
    String("C1", "multi\nline");
    Put("D1", TCellValue::Boolean(true));
    Number("A2", 45000, Format("yyyy-mm-dd"));
    Number("B2", 0.1234, Format("0.0%"));
    Number("C2", 1e-10);
    String("D2", "5", Format("\"Text: \"@"));
    Formula("A3", "A1*2");
    Formula("B3", "\"a\"&\"b\"");
    Formula("C3", "1/0");
    Formula("D3", "TRUE()");
    Formula("E3", "SUM(A1,A2)", Format("0.0"));
    // A cell with a format and nothing else is not listed.
    Put("F3", TCellValue(), Format("0.00"));

    EXPECT_EQ(Listing(),
              "sheet,cell,type,value,text,formula\r\n"
              "\"Values, etc\",A1,number,1234.5678,\"1,234.57\",\r\n"
              "\"Values, etc\",B1,text,\"with \"\"quotes\"\" and, comma\",\"with \"\"quotes\"\" and, comma\",\r\n"
              "\"Values, etc\",C1,text,\"multi\nline\",\"multi\nline\",\r\n"
              "\"Values, etc\",D1,number,1,TRUE,\r\n"
              "\"Values, etc\",A2,number,45000,2023-03-15,\r\n"
              "\"Values, etc\",B2,number,0.1234,12.3%,\r\n"
              "\"Values, etc\",C2,number,1e-10,0.0000000001,\r\n"
              "\"Values, etc\",D2,text,5,Text: 5,\r\n"
              "\"Values, etc\",A3,formula-number,2469.1356,2469.1356,=A1*2\r\n"
              "\"Values, etc\",B3,formula-text,ab,ab,\"=\"\"a\"\"&\"\"b\"\"\"\r\n"
              "\"Values, etc\",C3,formula-error,,#DIV/0!,=1/0\r\n"
              "\"Values, etc\",D3,formula-number,1,TRUE,=TRUE()\r\n"
              "\"Values, etc\",E3,formula-number,46234.5678,46234.6,\"=SUM(A1,A2)\"\r\n");
}

TEST_F(CellListing, SheetsFollowTabOrderAndCellsRowByRow) {
    wb->InsertSheet(CsString("Second"), 1);
    Number("B2", 4, 0, 1);
    Number("A2", 3, 0, 1);
    Number("IV1", 2, 0, 1);
    Number("A1", 1, 0, 0);
    EXPECT_EQ(Listing(),
              "sheet,cell,type,value,text,formula\r\n"
              "Sheet1,A1,number,1,1,\r\n"
              "Second,IV1,number,2,2,\r\n"
              "Second,A2,number,3,3,\r\n"
              "Second,B2,number,4,4,\r\n");
}

TEST(CellListingNumber, WholeNumbersPlainOtherwiseShortestRoundTrip) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {45000, "45000"},
        {-13353, "-13353"},
        {123456789012345, "123456789012345"},
        {9007199254740990.0, "9007199254740990.0"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e+16"},
        {1e20, "1e+20"},
        {1e308, "1e+308"},
        {0.1, "0.1"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {1e-10, "1e-10"},
        {-0.5, "-0.5"},
        {1234.5678, "1234.5678"},
        {0.333333333333333, "0.333333333333333"},
        {36525.9999884259, "36525.9999884259"},
        {46373.780150678, "46373.780150678"},
        {1.0 / 3.0, "0.3333333333333333"},
        {2.5e-300, "2.5e-300"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
    };
    for (const auto& c : cases) EXPECT_EQ(lumora::app::CellListingNumber(c.value), c.text) << c.text;
}

TEST(CellListingAddress, ColumnsInBijectiveBase26) {
    EXPECT_EQ(lumora::app::CellListingAddress(0, 0), "A1");
    EXPECT_EQ(lumora::app::CellListingAddress(9, 25), "Z10");
    EXPECT_EQ(lumora::app::CellListingAddress(0, 26), "AA1");
    EXPECT_EQ(lumora::app::CellListingAddress(65535, 255), "IV65536");
}

}  // namespace
