// Formula text grammar: the order of the reader's actions for each form,
// precedence and associativity, row checks, syntax errors and the stack limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet/engine/FormulaGrammar.h"

using namespace VRN::TL_Engine;

namespace {

ISpreadSheet* const kSheet1 = reinterpret_cast<ISpreadSheet*>(0x1000);
ISpreadSheet* const kSheet3 = reinterpret_cast<ISpreadSheet*>(0x3000);

struct Tok {
    int code;
    FormulaTokenValue value;
};

Tok Num(double d) {
    Tok t{kTokConstant, {}};
    t.value.m_nType = 1;
    t.value.m_dValue = d;
    return t;
}
Tok Text() {
    Tok t{kTokConstant, {}};
    t.value.m_nType = 3;
    return t;
}
Tok Cell(int row, int col) {
    Tok t{kTokCell, {}};
    t.value.m_nRow = row;
    t.value.m_nCol = col;
    return t;
}
Tok Col(int col) {
    Tok t{kTokColumn, {}};
    t.value.m_nCol = col;
    return t;
}
Tok Sheet(ISpreadSheet* s) {
    Tok t{kTokSheet, {}};
    t.value.m_pSheet = s;
    return t;
}
Tok Func(int index) {
    Tok t{kTokFunction, {}};
    t.value.m_nFunction = index;
    return t;
}
Tok Ch(char c) { return Tok{static_cast<unsigned char>(c), {}}; }
Tok Code(int c) { return Tok{c, {}}; }
const Tok kSep{kTokSeparator, {}};

std::string CellText(const FormulaTokenValue& v) {
    std::string s("R");
    s.append(std::to_string(v.m_nRow)).append("C").append(std::to_string(v.m_nCol));
    return s;
}
std::string SheetText(ISpreadSheet* s) { return s == kSheet1 ? "S1!" : s == kSheet3 ? "S3!" : ""; }

class Recorder : public IXlFormulaParser {
public:
    explicit Recorder(std::vector<Tok> toks) : m_toks(std::move(toks)) {}
    std::vector<std::string> out;

    int NextToken(FormulaTokenValue& value) override {
        if (m_pos >= m_toks.size()) return kTokEnd;
        value = m_toks[m_pos].value;
        return m_toks[m_pos++].code;
    }
    void AddCell(ISpreadSheet* s, const FormulaTokenValue& c) override { out.push_back(SheetText(s) + CellText(c)); }
    void AddRange(ISpreadSheet* s1, const FormulaTokenValue& c1, ISpreadSheet* s2, const FormulaTokenValue& c2) override {
        out.push_back("range(" + SheetText(s1) + CellText(c1) + "," + SheetText(s2) + CellText(c2) + ")");
    }
    void AddArea3d(ISpreadSheet* s1, const FormulaTokenValue& c1, ISpreadSheet* s2, const FormulaTokenValue& c2) override {
        out.push_back("area3d(" + SheetText(s1) + SheetText(s2) + CellText(c1) + "," + CellText(c2) + ")");
    }
    void AddConstant(const FormulaTokenValue& v) override {
        out.push_back(v.m_nType == 1 ? std::to_string(static_cast<int>(v.m_dValue)) : "str");
    }
    void Add() override { out.push_back("+"); }
    void Subtract() override { out.push_back("-"); }
    void Multiply() override { out.push_back("*"); }
    void Divide() override { out.push_back("/"); }
    void Negate() override { out.push_back("neg"); }
    void UnaryPlus() override { out.push_back("pos"); }
    void Parentheses() override { out.push_back("()"); }
    void Percent() override { out.push_back("%"); }
    void Power() override { out.push_back("^"); }
    void BeginArguments() override { out.push_back("begin"); }
    void CountArgument() override { out.push_back("arg"); }
    void Concatenate() override { out.push_back("&"); }
    void Equal() override { out.push_back("="); }
    void NotEqual() override { out.push_back("<>"); }
    void Greater() override { out.push_back(">"); }
    void Less() override { out.push_back("<"); }
    void GreaterOrEqual() override { out.push_back(">="); }
    void LessOrEqual() override { out.push_back("<="); }
    void Intersect() override { out.push_back("isect"); }
    void EndFunctionCall(int32_t nameIndex) override { out.push_back("call" + std::to_string(nameIndex)); }
    void AddLeadingEmptyArgument() override { out.push_back("lead-empty"); }
    void MarkTrailingEmptyArgument() override { out.push_back("trail-empty"); }
    void HoldRowReference(const FormulaTokenValue& row) override { out.push_back("rowref" + std::to_string(row.m_nRow)); }
    void HoldRowNumber(int32_t row) override { out.push_back("row" + std::to_string(row)); }
    void AddWholeRows(ISpreadSheet* s) override { out.push_back(SheetText(s) + "rows"); }
    void AddWholeColumns(ISpreadSheet* s, const FormulaTokenValue& c1, const FormulaTokenValue& c2) override {
        out.push_back(SheetText(s) + "cols" + std::to_string(c1.m_nCol) + "-" + std::to_string(c2.m_nCol));
    }

private:
    std::vector<Tok> m_toks;
    size_t m_pos = 0;
};

struct Case {
    const char* text;
    std::vector<Tok> toks;
    int result;
    std::vector<std::string> actions;  // checked when the parse succeeds
};

}  // namespace

TEST(FormulaGrammar, ActionsInReversePolishOrder) {
    const Case cases[] = {
        {"1+2*3", {Num(1), Ch('+'), Num(2), Ch('*'), Num(3)}, 0, {"1", "2", "3", "*", "+"}},
        // Power groups to the left: 2^3^2 is (2^3)^2 = 64.
        {"2^3^2", {Num(2), Ch('^'), Num(3), Ch('^'), Num(2)}, 0, {"2", "3", "^", "2", "^"}},
        {"-2^2", {Ch('-'), Num(2), Ch('^'), Num(2)}, 0, {"2", "neg", "2", "^"}},
        {"-5%", {Ch('-'), Num(5), Ch('%')}, 0, {"5", "neg", "%"}},
        {"2^3%", {Num(2), Ch('^'), Num(3), Ch('%')}, 0, {"2", "3", "%", "^"}},
        {"1=2=3", {Num(1), Ch('='), Num(2), Ch('='), Num(3)}, 0, {"1", "2", "=", "3", "="}},
        {"1<2&3", {Num(1), Ch('<'), Num(2), Ch('&'), Num(3)}, 0, {"1", "2", "3", "&", "<"}},
        {"1-2-3", {Num(1), Ch('-'), Num(2), Ch('-'), Num(3)}, 0, {"1", "2", "-", "3", "-"}},
        {"(1+2)*3", {Ch('('), Num(1), Ch('+'), Num(2), Ch(')'), Ch('*'), Num(3)}, 0, {"1", "2", "+", "()", "3", "*"}},
        {"1<=2", {Num(1), Code(kTokLE), Num(2)}, 0, {"1", "2", "<="}},
        {"1<>2", {Num(1), Code(kTokNE), Num(2)}, 0, {"1", "2", "<>"}},
        {"A1:B2 B2:C3",
         {Cell(0, 0), Ch(':'), Cell(1, 1), Cell(1, 1), Ch(':'), Cell(2, 2)},
         0,
         {"range(R0C0,R1C1)", "range(R1C1,R2C2)", "isect"}},
        {"A1 B1 C1",
         {Cell(0, 0), Cell(0, 1), Cell(0, 2)},
         0,
         {"R0C0", "R0C1", "R0C2", "isect", "isect"}},
        {"Sheet1:Sheet3!A1:B2",
         {Sheet(kSheet1), Ch(':'), Sheet(kSheet3), Ch('!'), Cell(0, 0), Ch(':'), Cell(1, 1)},
         0,
         {"area3d(S1!S3!R0C0,R1C1)"}},
        {"Sheet1!A1:Sheet3!B2",
         {Sheet(kSheet1), Ch('!'), Cell(0, 0), Ch(':'), Sheet(kSheet3), Ch('!'), Cell(1, 1)},
         0,
         {"range(S1!R0C0,S3!R1C1)"}},
        {"Sheet1!A1", {Sheet(kSheet1), Ch('!'), Cell(0, 0)}, 0, {"S1!R0C0"}},
        {"1:3", {Num(1), Ch(':'), Num(3)}, 0, {"row0", "row2", "rows"}},
        {"A:C", {Col(0), Ch(':'), Col(2)}, 0, {"cols0-2"}},
        {"Sheet1!A:C", {Sheet(kSheet1), Ch('!'), Col(0), Ch(':'), Col(2)}, 0, {"S1!cols0-2"}},
        {"SUM(,1)", {Func(28), Ch('('), kSep, Num(1), Ch(')')}, 0, {"begin", "1", "arg", "lead-empty", "call28"}},
        {"SUM()", {Func(28), Ch('('), Ch(')')}, 0, {"begin", "trail-empty", "call28"}},
        {"SUM(1,2)", {Func(28), Ch('('), Num(1), kSep, Num(2), Ch(')')}, 0, {"begin", "1", "2", "arg", "arg", "call28"}},
        {"IF(1,)", {Func(34), Ch('('), Num(1), kSep, Ch(')')}, 0, {"begin", "1", "trail-empty", "arg", "call34"}},
        {"\"x\"&1", {Text(), Ch('&'), Num(1)}, 0, {"str", "1", "&"}},
        // Errors.
        {"A1:B2,C3", {Cell(0, 0), Ch(':'), Cell(1, 1), kSep, Cell(2, 2)}, 1, {}},
        {"0:3", {Num(0), Ch(':'), Num(3)}, 1, {}},
        {"1.5:3", {Num(1.5), Ch(':'), Num(3)}, 1, {}},
        {"1:65537", {Num(1), Ch(':'), Num(65537)}, 1, {}},
        {"\"a\":3", {Text(), Ch(':'), Num(3)}, 1, {}},
        {"A1:B2:C3", {Cell(0, 0), Ch(':'), Cell(1, 1), Ch(':'), Cell(2, 2)}, 1, {}},
        {"1 2", {Num(1), Num(2)}, 1, {}},
        {"(1", {Ch('('), Num(1)}, 1, {}},
        {"1)", {Num(1), Ch(')')}, 1, {}},
        {"(A1,B1)", {Ch('('), Cell(0, 0), kSep, Cell(0, 1), Ch(')')}, 1, {}},
        {"empty", {}, 1, {}},
        {"undefined token", {Num(1), Code(268)}, 1, {}},
        {"undefined char", {Num(1), Ch('#')}, 1, {}},
    };
    for (const Case& c : cases) {
        Recorder r(c.toks);
        EXPECT_EQ(ParseFormulaText(r), c.result) << c.text;
        if (c.result == 0) {
            EXPECT_EQ(r.out, c.actions) << c.text;
        }
    }
}

TEST(FormulaGrammar, NestingLimit) {
    auto nested = [](int depth) {
        std::vector<Tok> t(depth, Ch('('));
        t.push_back(Num(1));
        for (int i = 0; i < depth; ++i) t.push_back(Ch(')'));
        return t;
    };
    Recorder ok(nested(196));
    EXPECT_EQ(ParseFormulaText(ok), 0);
    Recorder deep(nested(197));
    EXPECT_EQ(ParseFormulaText(deep), 2);
    Recorder huge(nested(100000));  // never grows the stacks
    EXPECT_EQ(ParseFormulaText(huge), 2);
}

TEST(FormulaGrammar, ActionExceptionsReachTheCaller) {
    struct Throwing : Recorder {
        using Recorder::Recorder;
        void Add() override { throw 7; }
    } p({Num(1), Ch('+'), Num(2)});
    EXPECT_THROW(ParseFormulaText(p), int);
}

TEST(FormulaGrammar, RandomTokenStreamsEndCleanly) {
    // Any token stream ends in one of the three results, within the fixed stacks.
    const int codes[] = {kTokEnd,       kTokFunction, kTokConstant, kTokCell, kTokRow, kTokColumn, kTokSheet,
                         kTokSeparator, kTokLE,       kTokGE,       kTokNE,   ':',     '!',        '=',
                         '<',           '>',          '&',          '-',      '+',     '*',        '/',
                         '^',           '%',          '(',          ')',      268,     '#'};
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (int run = 0; run < 3000; ++run) {
        std::vector<Tok> toks;
        const int len = static_cast<int>(next() % 40);
        for (int i = 0; i < len; ++i) {
            Tok t{codes[1 + next() % (sizeof(codes) / sizeof(codes[0]) - 1)], {}};
            t.value.m_nType = 1;
            t.value.m_dValue = static_cast<double>(next() % 5);
            t.value.m_nRow = static_cast<int>(next() % 10);
            toks.push_back(t);
        }
        Recorder r(toks);
        const int result = ParseFormulaText(r);
        EXPECT_TRUE(result == 0 || result == 1 || result == 2);
    }
}
