// Formula text: printing in the formula bar's locale and in the locale-neutral
// file form, the tokenizer's words, syntax errors with their positions, limits
// of the token bytes, and round trips of typed text.
#include "FormulaTestSupport.h"

namespace formula_test {
namespace {

class FormulaText : public FormulaFixture {
protected:
    void UseLocale(const char* id) { platform::foundation::Locale::setCurrent(platform::foundation::Locale(id)); }
    FormulaParseError ErrorOf(const std::string& text) {
        FormulaParseError error;
        TCellRef cell(0, 0);
        EvaluationContext ctx(&cell, Sheet());
        TCellFormula f;
        int code = CodeOf([&] { ParseFormulaInto(f, FromUtf8(text), ctx, NumberTextForm::Display, &error); });
        EXPECT_EQ(code, 22538) << text;
        return error;
    }
};

TEST_F(FormulaText, TypedTextReadsBackTheSame) {
    const char* same[] = {
        "=(1+2)*3", "=1+2*3", "=-A1^2", "=A1%", "=SUM(A1:B2,,C3)", "=PI()", "=$A1:B$2", "=A:C", "=5:10",
        "=Data!A1", "='My Sheet'!A1", "=SUM(Data!A2:A11)", "=(A1)", "=\"a\"\"b\"", "=IF(A1,,)", "=2^3^2",
        "=A1:A3 B2:B5", "=0.1+0.2", "=123456789012", "=-0.5", "=TRUE", "=TRUE()", "=#N/A", "=A1<>B1",
        "=COUNTIF(A1:A3,\">2\")", "=Data!A2:A3 Data!B2:B3", "=SUM(Data:'My Sheet'!B2:B2)", "=AB12+IV65536",
        "=\"日本語\"&\"x\"", "=LEFT(\"😀x\",1)",
    };
    for (const char* t : same) EXPECT_EQ(RoundTrip(t), t);
}

TEST_F(FormulaText, NormalisedForms) {
    EXPECT_EQ(RoundTrip("=B2:A1"), "=A1:B2");
    EXPECT_EQ(RoundTrip("=sum(a1)"), "=SUM(A1)");
    EXPECT_EQ(RoundTrip("= 1 +  2"), "=1+2");
    EXPECT_EQ(RoundTrip("=1E3"), "=1000");
    EXPECT_EQ(RoundTrip("=A1< >B1"), "<error 22538>");  // two operators side by side
    EXPECT_EQ(RoundTrip("=data!a1"), "=Data!A1");
}

TEST_F(FormulaText, TokensForTypedText) {
    TCellFormula f = Parse("=1+2*3");
    EXPECT_EQ(f.Tokens(), (ByteVector{0x1E, 1, 0, 0x1E, 2, 0, 0x1E, 3, 0, 0x05, 0x03}));
    // Power groups to the left.
    EXPECT_EQ(Parse("=2^3^2").Tokens(), (ByteVector{0x1E, 2, 0, 0x1E, 3, 0, 0x07, 0x1E, 2, 0, 0x07}));
    EXPECT_EQ(Parse("=-2^2").Tokens(), (ByteVector{0x1E, 2, 0, 0x13, 0x1E, 2, 0, 0x07}));
    EXPECT_EQ(Parse("=(A1)").Tokens(), (ByteVector{0x44, 0, 0, 0, 0xC0, 0x15}));
    EXPECT_EQ(Parse("=A1:B2").Tokens(), Parse("=B2:A1").Tokens());
    EXPECT_EQ(Parse("=65535").Tokens(), (ByteVector{0x1E, 0xFF, 0xFF}));
    EXPECT_EQ(Parse("=65536").Tokens()[0], 0x1F);
    EXPECT_EQ(Parse("=1.5").Tokens()[0], 0x1F);
    EXPECT_EQ(Parse("=-1").Tokens(), (ByteVector{0x1E, 1, 0, 0x13}));
    // SUM(A1 B1): the intersection's operands in reference class.
    EXPECT_EQ(Parse("=SUM(A1 B1)").Tokens(),
              (ByteVector{0x24, 0, 0, 0, 0xC0, 0x24, 0, 0, 1, 0xC0, 0x0F, 0x42, 1, 4, 0}));
    // IF(A1,,): three arguments, two of them missing.
    EXPECT_EQ(Parse("=IF(A1,,)").Tokens(), (ByteVector{0x44, 0, 0, 0, 0xC0, 0x16, 0x16, 0x42, 3, 1, 0}));
    EXPECT_EQ(Parse("=5:7").Tokens(), (ByteVector{0x45, 4, 0, 6, 0, 0, 0x80, 0xFF, 0x80}));
    EXPECT_EQ(Parse("=A:C").Tokens(), (ByteVector{0x45, 0, 0, 0xFF, 0xFF, 0, 0x40, 2, 0x40}));
    // Sheet ranges and areas on one sheet are one 3-D area.
    EXPECT_EQ(Parse("=Sheet1:Data!A1:B2").Tokens()[0], 0x5B);
    EXPECT_EQ(Parse("=Data!A1:B2").Tokens()[0], 0x5B);
    EXPECT_EQ(Parse("=A1:B2").Tokens(), (ByteVector{0x45, 0, 0, 1, 0, 0, 0xC0, 1, 0xC0}));
    EXPECT_EQ(Parse("=Data!A1:'My Sheet'!B2").Tokens().back(), 0x11);
}

TEST_F(FormulaText, SyntaxErrorsCarryTheirPosition) {
    struct Case {
        const char* text;
        uint32_t position;
    } cases[] = {
        {"=(1+2", 5}, {"=A1:B2:C3", 6}, {"=1 2", 3}, {"=(A1,B1)", 4}, {"=1+", 3}, {"=SUM(1", 6}, {"=%1", 1},
        {"=1+{1}", 3}, {"=0:1", 2}, {"=1.5:2", 4}, {"=", 1},
    };
    for (const Case& c : cases) {
        FormulaParseError e = ErrorOf(c.text);
        EXPECT_EQ(e.result, 1) << c.text;
        EXPECT_EQ(e.position, c.position) << c.text;
    }
    std::string deep = "=" + std::string(250, '(') + "1" + std::string(250, ')');
    EXPECT_EQ(ErrorOf(deep).result, 2);
}

TEST_F(FormulaText, ReferencesBeyondTheGridAndLongStringsAreRefused) {
    for (const char* t : {"=IW1", "=A65537", "=XFD1", "=SUM(A1:A70000)", "=IW:IW", "=$65537:$65538"}) ErrorOf(t);
    std::string longText = "=\"" + std::string(256, 'x') + "\"";
    ErrorOf(longText);
    std::string fits = "=\"" + std::string(255, 'x') + "\"";
    EXPECT_EQ(RoundTrip(fits), fits);
}

TEST_F(FormulaText, FunctionsCheckTheirArgumentCounts) {
    TCellRef cell(0, 0);
    EvaluationContext ctx(&cell, Sheet());
    TCellFormula f;
    EXPECT_EQ(CodeOf([&] { ParseFormulaInto(f, CsString("=ABS(1,2)"), ctx, NumberTextForm::Display); }), 22538);
    EXPECT_EQ(CodeOf([&] { ParseFormulaInto(f, CsString("=COUNTIF(A1)"), ctx, NumberTextForm::Display); }), 22538);
    EXPECT_EQ(CodeOf([&] { ParseFormulaInto(f, CsString("=PI(1)"), ctx, NumberTextForm::Display); }), 22538);
}

TEST_F(FormulaText, DisplayFollowsTheLocaleAndFilesDoNot) {
    TCellFormula f = Parse("=SUM(A1:B2,,C3)+1.5", "A1", 0, NumberTextForm::File);
    UseLocale("de_DE");
    EXPECT_EQ(Text(f), "=SUM(A1:B2;;C3)+1,5");
    EXPECT_EQ(Text(f, "A1", 0, NumberTextForm::File), "=SUM(A1:B2,,C3)+1.5");
    // Typed in the decimal-comma locale: ";" between arguments, "," in numbers.
    EXPECT_EQ(Text(Parse("=SUM(1,5;2)")), "=SUM(1,5;2)");
    EXPECT_EQ(Text(Parse("=SUM(1,5;2)"), "A1", 0, NumberTextForm::File), "=SUM(1.5,2)");
    EXPECT_EQ(Text(Parse("=SUM(1,2)"), "A1", 0, NumberTextForm::File), "=SUM(1.2)");
}

TEST_F(FormulaText, NumbersInFilesReadBackExactly) {
    const double values[] = {1e-20, 0.1, 1.0 / 3, 123456789.123456789, 1e300, 5e-324, 2.5e-7, 1e15, 1e16, 65536};
    for (double v : values) {
        TCellFormula f;
        tNum(v).Serialize(f.Tokens(), f.Extra());
        std::string text = Text(f, "A1", 0, NumberTextForm::File);
        TCellFormula back = Parse(text, "A1", 0, NumberTextForm::File);
        auto list = ReadTokenList(back.Tokens(), back.Extra(), nullptr);
        double read = -1;
        if (auto* n = dynamic_cast<tNum*>(list.front().get())) read = n->m_value;
        if (auto* i = dynamic_cast<tInt*>(list.front().get())) read = i->m_value;
        EXPECT_EQ(read, v) << text;
    }
    TCellFormula tiny;
    tNum(1e-20).Serialize(tiny.Tokens(), tiny.Extra());
    EXPECT_EQ(Text(tiny, "A1", 0, NumberTextForm::File), "=1E-20");
}

TEST_F(FormulaText, PrintedForms) {
    auto text = [&](ByteVector tokens) {
        TCellFormula f;
        f.Tokens() = std::move(tokens);
        return Text(f);
    };
    EXPECT_EQ(text({0x25, 0, 0, 0xFF, 0xFF, 0, 0xC0, 2, 0xC0}), "=A:C");
    EXPECT_EQ(text({0x25, 4, 0, 9, 0, 0, 0xC0, 0xFF, 0xC0}), "=5:10");
    CsString letters;
    AppendColumnLetters(letters, 701, false);
    AppendColumnLetters(letters, 702, true);
    EXPECT_EQ(Utf8(letters), "ZZ$AAA");
    EXPECT_EQ(text({0x25, 0, 0, 2, 0, 0, 0xC0, 0, 0xC0, 0x19, 0x10, 0, 0}), "=SUM(A1:A3)");
    EXPECT_EQ(text({0x2A, 0, 0, 0, 0}), "=#REF!");
    links.xti.emplace_back(1, 1);
    links.xti.emplace_back(5, 5);
    EXPECT_EQ(text({0x3C, 0, 0, 0, 0, 0, 0}), "=Data!#REF!");
    EXPECT_EQ(text({0x3A, 1, 0, 0, 0, 0, 0xC0}), "=#REF!A1");
    EXPECT_EQ(text({0x17, 3, 1, 'a', 0, '"', 0, 'b', 0}), "=\"a\"\"b\"");
    EXPECT_EQ(CodeOf([&] { text({0x01, 0, 0, 0, 0}); }), 22540);
}

TEST_F(FormulaText, QuotingOfSheetNames) {
    EXPECT_FALSE(SheetNameNeedsQuotes(CsString("2019")));
    EXPECT_TRUE(SheetNameNeedsQuotes(CsString("It's")));
    EXPECT_EQ(Utf8(QuoteSheetName(CsString("It's"), true)), "'It''s'");
    wb->InsertSheet(CsString("It's"), 3);
    EXPECT_EQ(RoundTrip("='It''s'!B3"), "='It''s'!B3");
    ErrorOf("=my sheet!A1");
    EXPECT_EQ(RoundTrip("='my sheet'!A1"), "='My Sheet'!A1");
}

TEST_F(FormulaText, AddInAndLaterFunctionsAreExternalNames) {
    TCellFormula f = Parse("=IFERROR(1/0,\"x\")", "A1", 0, NumberTextForm::File);
    const ByteVector& t = f.Tokens();
    ASSERT_GE(t.size(), 11u);
    EXPECT_EQ(t[0], 0x39);                                              // the name first
    EXPECT_EQ((ByteVector(t.end() - 4, t.end())), (ByteVector{0x42, 3, 0xFF, 0}));  // call 255, three operands
    EXPECT_EQ(Text(f, "A1", 0, NumberTextForm::File), "=IFERROR(1/0,\"x\")");
    EXPECT_EQ(Eval(f).m_nError, kCellErrName);
    EXPECT_TRUE(FormulaCallsUnsupportedFunction(f, &registry));
    EXPECT_EQ(RoundTrip("=_xlfn.IFNA(NA(),1)"), "=_xlfn.IFNA(NA(),1)");
}

TEST_F(FormulaText, DefinedNamesReadAndPrint) {
    AddName("Rate", "=B1");
    EXPECT_EQ(RoundTrip("=Rate*100"), "=Rate*100");
    EXPECT_EQ(RoundTrip("=SUM(rate)"), "=SUM(Rate)");
}

TEST_F(FormulaText, TokenizerReadsReferenceWords) {
    int32_t row, col;
    bool ra, ca;
    CXlFormulaTokenizer::CellRefReader(CsString("$A$1"), row, col, ra, ca);
    EXPECT_TRUE(ra && ca && row == 0 && col == 0);
    CXlFormulaTokenizer::CellRefReader(CsString("A$1"), row, col, ra, ca);
    EXPECT_TRUE(ra && !ca);
    CXlFormulaTokenizer::CellRefReader(CsString("b3"), row, col, ra, ca);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(col, 1);
    CXlFormulaTokenizer::CellRefReader(CsString("A0"), row, col, ra, ca);
    EXPECT_EQ(row, -1);
    int32_t index;
    bool absolute;
    EXPECT_EQ(CXlFormulaTokenizer::RowOrColumnRefReader(CsString("$5"), index, absolute), 1);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(CXlFormulaTokenizer::RowOrColumnRefReader(CsString("AB"), index, absolute), 2);
    EXPECT_EQ(index, 27);
}

}  // namespace
}  // namespace formula_test
