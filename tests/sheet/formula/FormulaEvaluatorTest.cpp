// Evaluation: operators on values, text and arrays, references with implicit
// intersection, 3-D references, reference operators, defined names (also ones
// that refer to themselves) and value errors escaping a function body.
#include "FormulaTestSupport.h"

#include <cmath>

#include "sheet/formula/ReferenceOperators.h"
#include "sheet/formula/ValueOperators.h"

namespace formula_test {
namespace {

struct NumberCase {
    const char* formula;
    double expected;
};

class FormulaEvaluation : public FormulaFixture {
protected:
    void SetUp() override {
        FormulaFixture::SetUp();
        SetNumber("A1", 1);
        SetNumber("A2", 2);
        SetText("A3", "text");
        SetText("C1", "2");
        SetText("C2", "3");
        SetValue("D1", TCellValue::Boolean(true));
        for (int r = 1; r <= 10; ++r) SetNumber(("B" + std::to_string(r)).c_str(), r * 10);
        SetNumber("A1", 100, 1);  // Data!A1
    }
    double Number(const std::string& formula, const char* at = "A20") {
        TCellValue v = EvalText(formula, at);
        EXPECT_EQ(v.m_nType, kValueNumber) << formula;
        return v.m_nType == kValueNumber ? v.m_dNumber : NAN;
    }
    int32_t Error(const std::string& formula, const char* at = "A20") {
        TCellValue v = EvalText(formula, at);
        EXPECT_EQ(v.m_nType, kValueError) << formula;
        return v.m_nType == kValueError ? v.m_nError : -1;
    }
    bool Boolean(const std::string& formula) {
        TCellValue v = EvalText(formula, "A20");
        EXPECT_EQ(v.m_nType, kValueBoolean) << formula;
        return v.m_bBoolean;
    }
};

TEST_F(FormulaEvaluation, NumbersFromOperatorsAndConversions) {
    const NumberCase cases[] = {
        {"=1+2*3", 7},          {"=(1+2)*3", 9},        {"=2^3^2", 64},         {"=-2^2", 4},
        {"=0^0", 1},            {"=10%*50", 5},         {"=C1+C2", 5},          {"=TRUE+TRUE", 2},
        {"=-TRUE", -1},         {"=A1+A2", 3},          {"=\"\"+1", 1},         {"=A9+0", 0},
        {"=SUM(1,2)+3", 6},     {"=SUM(A1:A3)", 3},     {"=SUM(B1:B3 B2:B5)", 50}, {"=Data!A1*2", 200},
        {"=B1:B10*2", 100},     {"=1E3", 1000},         {"=2.5e-2*100", 2.5},   {"=IF(TRUE,1,1/0)", 1},
        {"=SUM(A:A)", 3},       {"=SUM(1:2)", 33},
    };
    for (const NumberCase& c : cases) EXPECT_DOUBLE_EQ(Number(c.formula, "A5"), c.expected) << c.formula;
}

TEST_F(FormulaEvaluation, ErrorsAndWhichOneWins) {
    EXPECT_EQ(Error("=1/0"), kCellErrDivZero);
    EXPECT_EQ(Error("=0/0"), kCellErrDivZero);
    EXPECT_EQ(Error("=(-8)^(1/3)"), kCellErrNum);
    EXPECT_EQ(Error("=0^-1"), kCellErrNum);
    EXPECT_EQ(Error("=\"a\"+1"), kCellErrValue);
    EXPECT_EQ(Error("=-A3"), kCellErrValue);
    EXPECT_EQ(Error("=#N/A+1/0"), kCellErrNA);
    EXPECT_EQ(Error("=1+1/0"), kCellErrDivZero);
    EXPECT_EQ(Error("=A1:B2*2"), kCellErrValue);              // no implicit intersection
    EXPECT_EQ(Error("=B1:B10*2", "A12"), kCellErrValue);      // row outside the column
    EXPECT_EQ(Error("=B1:B10+1", "B5"), kCellErrValue);       // the formula inside its own area
    EXPECT_EQ(Error("=SUM(A1 B2)"), kCellErrNull);
    // Sheet references intersect when they name the same sheet.
    EXPECT_EQ(Error("=SUM(Data!A1:A2 Data!B1:B2)"), kCellErrNull);
    EXPECT_EQ(Error("=SUM(Data!A1:B2 'My Sheet'!A1:B2)"), kCellErrValue);
    EXPECT_EQ(Error("=SUM(Data!A1:B2 A1:B2)"), kCellErrValue);
    EXPECT_DOUBLE_EQ(Number("=SUM(Data!A1:B3 Data!A1:A9)"), 100);
    EXPECT_DOUBLE_EQ(Number("=Data!A1:B2 Data!A1"), 100);
}

TEST_F(FormulaEvaluation, ComparisonsKeepTextAsText) {
    EXPECT_FALSE(Boolean("=C1=2"));
    EXPECT_FALSE(Boolean("=C1<1"));
    EXPECT_TRUE(Boolean("=1<C1"));
    EXPECT_TRUE(Boolean("=\"abc\"=\"ABC\""));
    EXPECT_TRUE(Boolean("=\"a\"<\"B\""));
    EXPECT_TRUE(Boolean("=TRUE=1"));
    EXPECT_TRUE(Boolean("=A9=0"));
    EXPECT_FALSE(Boolean("=A9=\"\""));
    EXPECT_TRUE(Boolean("=+TRUE"));
}

TEST_F(FormulaEvaluation, ResultKinds) {
    EXPECT_EQ(EvalText("=A9").m_nType, kValueEmpty);
    TCellValue s = EvalText("=\"x\"&1/4&TRUE&A9");
    EXPECT_EQ(StringOf(s), "x0.25TRUE");
    EXPECT_EQ(StringOf(EvalText("=\"\"")), "");
    EXPECT_EQ(EvalText("=IF(FALSE,1,)").m_dNumber, 0);
}

// Arithmetic that leaves the doubles gives #NUM!: no cell holds an infinity or a
// value that is not a number for a file writer to meet.
TEST_F(FormulaEvaluation, OverflowingArithmeticIsANumberError) {
    for (const char* f : {"=1E308*10", "=-1E308-1E308", "=1E308+1E308", "=1E308/1E-10", "=1E308*10*0", "=10^400"})
        EXPECT_EQ(Error(f), kCellErrNum) << f;
    EXPECT_EQ(Number("=1E308*1.5/2"), 1E308 * 1.5 / 2);
}

TEST_F(FormulaEvaluation, ArraysBroadcastByShape) {
    // Arrays cannot be typed: build {1,2;3,4} + {10,20;30,40} and the other shapes by hand.
    auto array = [](std::vector<double> values, int cols) {
        std::vector<std::unique_ptr<tNum>> owned;
        std::vector<const ConstantOperandToken*> raw;
        for (double v : values) {
            owned.emplace_back(new tNum(v));
            raw.push_back(owned.back().get());
        }
        return tArray(raw, cols);
    };
    auto values = [](const tArray& a) {
        std::vector<double> out;
        for (auto it = a.begin(); it != a.end(); ++it) {
            if (auto* n = dynamic_cast<const tNum*>(it.get())) out.push_back(n->m_value);
            else out.push_back(NAN);
        }
        return out;
    };
    TCellRef cell(0, 0);
    EvaluationContext ctx(&cell, Sheet());
    struct Case {
        tArray left, right;
        int op;
        std::vector<double> expected;
        int cols;
    } cases[] = {
        {array({1, 2, 3, 4}, 2), array({10, 20, 30, 40}, 2), 0, {11, 22, 33, 44}, 2},
        {array({1, 2, 3}, 3), array({2}, 1), 2, {2, 4, 6}, 3},
        {array({2}, 1), array({1, 2, 3}, 3), 1, {1, 0, -1}, 3},
        {array({1, 2, 3}, 1), array({1, 2, 3, 4, 5, 6}, 2), 0, {2, 3, 5, 6, 8, 9}, 2},
        {array({1, 2, 3, 4, 5, 6}, 2), array({1, 2, 3}, 1), 1, {0, 1, 1, 2, 2, 3}, 2},
        {array({10, 20}, 2), array({1, 2, 3, 4, 5, 6}, 2), 0, {11, 22, 13, 24, 15, 26}, 2},
    };
    for (auto& c : cases) {
        std::unique_ptr<tArray> r(ApplyArrayOp(c.left, c.right, c.op, ctx));
        EXPECT_EQ(values(*r), c.expected);
        EXPECT_EQ(r->m_cols, c.cols);
    }
    // 2x3 with 3x2: 3x3, #N/A outside the shared 2x2.
    std::unique_ptr<tArray> mismatch(ApplyArrayOp(array({1, 2, 3, 4, 5, 6}, 3), array({1, 2, 3, 4, 5, 6}, 2), 0, ctx));
    EXPECT_EQ(mismatch->m_rows, 3);
    EXPECT_EQ(mismatch->m_cols, 3);
    std::unique_ptr<ConstantOperandToken> corner(mismatch->GetElement(2, 2));
    EXPECT_EQ(static_cast<tErr*>(corner.get())->m_value, kErrNA);
    std::unique_ptr<ConstantOperandToken> first(mismatch->GetElement(0, 0));
    EXPECT_EQ(static_cast<tNum*>(first.get())->m_value, 2);
}

TEST_F(FormulaEvaluation, ReferenceOperators) {
    TCellRef cell(5, 5);
    EvaluationContext ctx(&cell, Sheet());
    auto apply = [&](int kind, const OperandToken& l, const OperandToken& r) {
        std::unique_ptr<ReferenceBinaryOpFunctor> op(CreateReferenceBinaryOp(kind, ctx));
        return std::unique_ptr<OperandToken>(op->Apply(l, r));
    };
    tRef a1(0x24, 0, 0xC000), b2(0x24, 1, 0xC001), c3(0x24, 2, 0xC002);
    auto range = apply(0, b2, a1);
    auto* area = dynamic_cast<tArea*>(range.get());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->FirstRow(), 0);
    EXPECT_EQ(area->LastColumn(), 1);
    EXPECT_TRUE(area->m_first.IsRowAbsolute());
    EXPECT_EQ(CodeOf([&] { apply(0, tNum(5), a1); }), 22532);
    EXPECT_EQ(CodeOf([&] { apply(0, a1, tNum(5)); }), 22532);
    EXPECT_EQ(CodeOf([&] { apply(0, tErr(kErrNA), tNum(5)); }), 22536);
    auto none = apply(1, a1, b2);
    EXPECT_EQ(static_cast<tErr*>(none.get())->m_value, kErrNull);
    auto list = apply(2, a1, b2);
    auto* refs = dynamic_cast<tRefList*>(list.get());
    ASSERT_NE(refs, nullptr);
    EXPECT_EQ(refs->m_members.size(), 2u);
    auto three = apply(2, *refs, c3);
    EXPECT_EQ(static_cast<tRefList*>(three.get())->m_members.size(), 3u);
    auto value = apply(2, a1, tNum(5));
    EXPECT_EQ(static_cast<tErr*>(value.get())->m_value, kErrValue);
    auto err = apply(2, a1, tErr(kErrNA));
    EXPECT_EQ(static_cast<tErr*>(err.get())->m_value, kErrNA);
}

TEST_F(FormulaEvaluation, ThreeDimensionalReferencesResolveThroughExternalSheets) {
    int32_t span = FakeLinks::ForSheets(*wb, 0, 2);
    tRef3d acrossSheets(0x3A, static_cast<uint16_t>(span), 0, 0);
    TCellRef cell(0, 5);
    EvaluationContext ctx(&cell, Sheet());
    FormulaEvaluatorVisitor e(&ctx);
    e.Visit(acrossSheets);
    e.Visit(tInt(1));
    e.Visit(tAdd());
    TCellValue v;
    e.GetResult(v);
    EXPECT_EQ(v.m_nError, kCellErrValue);
    // An XTI entry naming a sheet beyond the workbook's gives #REF!.
    links.xti.emplace_back(0, 9);
    FormulaEvaluatorVisitor f(&ctx);
    f.Visit(tRef3d(0x3A, static_cast<uint16_t>(links.xti.size() - 1), 0, 0));
    f.GetResult(v);
    EXPECT_EQ(v.m_nError, kCellErrRef);
    // An index the external-sheet table does not hold is an invalid reference too.
    FormulaEvaluatorVisitor g(&ctx);
    g.Visit(tRef3d(0x3A, 999, 0, 0));
    g.GetResult(v);
    EXPECT_EQ(v.m_nError, kCellErrRef);
}

TEST_F(FormulaEvaluation, DefinedNames) {
    AddName("Rate", "=B1:B3");
    AddName("Broken", "=1/0");
    AddName("Empty", "");
    EXPECT_DOUBLE_EQ(Number("=SUM(Rate)"), 60);
    EXPECT_EQ(Error("=Broken+1"), kCellErrDivZero);
    EXPECT_EQ(Error("=Empty"), kCellErrName);
}

TEST_F(FormulaEvaluation, NamesThatReferToThemselvesGiveNameError) {
    // Loop = Loop + 1, and Ping = Pong, Pong = Ping: evaluation stops with #NAME?.
    links.names.push_back({"Loop", {0x43, 0x01, 0x00, 0x00, 0x00, 0x1E, 0x01, 0x00, 0x03}, {}});
    links.names.push_back({"Ping", {0x43, 0x03, 0x00, 0x00, 0x00}, {}});
    links.names.push_back({"Pong", {0x43, 0x02, 0x00, 0x00, 0x00}, {}});
    EXPECT_EQ(Error("=Loop*2"), kCellErrName);
    EXPECT_EQ(Error("=Ping"), kCellErrName);
}

OperandToken* ThrowsNum(OperandToken* const*, OperandToken* const*, EvaluationContext&) { throw CsException(22535); }
OperandToken* ThrowsOther(OperandToken* const*, OperandToken* const*, EvaluationContext&) { throw CsException(1005); }

TEST_F(FormulaEvaluation, ValueErrorsEscapingAFunctionBecomeTheirErrorValue) {
    ArgumentSpec shape = MakeArgumentSpec(0);
    // ISPMT (350) and DATESTRING (352) have no implementation: stand-ins that throw.
    registry.Register(350, new BuiltInFunctionExtImpl(&ThrowsNum, &shape));
    registry.Register(352, new BuiltInFunctionExtImpl(&ThrowsOther, &shape));
    TCellFormula f;
    f.Tokens() = {0x41, 0x5E, 0x01};  // tFunc 350, no arguments
    EXPECT_EQ(Eval(f).m_nError, kCellErrNum);
    f.Tokens() = {0x41, 0x60, 0x01};  // tFunc 352
    EXPECT_EQ(Eval(f).m_nError, kCellErrGeneric);
    // A registered body's division by zero periods reaches the cell as #DIV/0!.
    EXPECT_EQ(Error("=PMT(0,0,100)"), kCellErrDivZero);
    EXPECT_EQ(Error("=NPER(0,0,100)"), kCellErrDivZero);
}

TEST_F(FormulaEvaluation, MalformedTokenListsGiveTheGenericError) {
    const std::vector<ByteVector> cases = {
        {0x03},                    // an operator without operands
        {0x1E, 1, 0, 0x42, 3, 4, 0},  // SUM with three arguments but one on the stack
        {0x01, 0, 0, 0, 0},        // shared-formula token
        {0x2C, 0, 0, 0, 0},        // relative reference of a shared formula
        {0x1A},                    // unknown code
    };
    for (const ByteVector& c : cases) {
        TCellFormula f;
        f.Tokens() = c;
        EXPECT_EQ(Eval(f).m_nError, kCellErrGeneric);
    }
    TCellFormula deleted;
    deleted.Tokens() = {0x2A, 0, 0, 0, 0};
    EXPECT_EQ(Eval(deleted).m_nError, kCellErrRef);
}

}  // namespace
}  // namespace formula_test
