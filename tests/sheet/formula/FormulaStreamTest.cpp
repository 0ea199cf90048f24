// Token bytes read into tokens and written back: layouts, class codes kept,
// normalised forms, malformed streams, and functions without an implementation.
#include "FormulaTestSupport.h"

#include "sheet/formula/FormulaArray.h"

namespace formula_test {
namespace {

ByteVector WriteBack(const ByteVector& tokens, const ByteVector& extra = {}, ByteVector* extraOut = nullptr) {
    auto list = ReadTokenList(tokens, extra, nullptr);
    ByteVector t, e;
    WriteTokenList(list, t, e);
    if (extraOut) *extraOut = e;
    return t;
}

TEST(FormulaStream, RoundTripsTokensByteForByte) {
    const std::vector<ByteVector> cases = {
        {0x1E, 0x05, 0x00, 0x1E, 0x07, 0x00, 0x03},                    // 5 + 7
        {0x44, 0x01, 0x00, 0x03, 0xC0},                                // tRef value class, D2 relative
        {0x25, 0x00, 0x00, 0x09, 0x00, 0x00, 0xC0, 0x01, 0xC0},        // tArea A1:B10
        {0x19, 0x04, 0x02, 0x00, 0x04, 0x00, 0x08, 0x00, 0x0C, 0x00},  // tAttrChoose, two cases
        {0x1C, 0x2A},                                                  // #N/A
        {0x18, 0x01, 0x01, 0x02, 0x03, 0x04},                          // tExtended with a 4-byte payload
        {0x5A, 0x02, 0x00, 0x04, 0x00, 0x01, 0x00},                    // tRef3d
        {0x1F, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F},                          // 1.5
        {0x17, 0x02, 0x01, 'a', 0, 'b', 0},                            // "ab" in UTF-16
    };
    for (const ByteVector& c : cases) EXPECT_EQ(WriteBack(c), c);
}

TEST(FormulaStream, NormalisesWhatIsWrittenDifferently) {
    // 1-byte characters are written as UTF-16; a skip read with type 0 is written 0x08;
    // tBool any non-zero as 1; tFuncVar loses bit 7 of its count and bit 15 of its index.
    EXPECT_EQ(WriteBack({0x17, 0x03, 0x00, 'a', 'b', 'c'}), (ByteVector{0x17, 3, 1, 'a', 0, 'b', 0, 'c', 0}));
    EXPECT_EQ(WriteBack({0x19, 0x00, 0x05, 0x00}), (ByteVector{0x19, 0x08, 0x05, 0x00}));
    EXPECT_EQ(WriteBack({0x1D, 0x07}), (ByteVector{0x1D, 0x01}));
    EXPECT_EQ(WriteBack({0x1E, 1, 0, 0x42, 0x81, 0x04, 0x80}), (ByteVector{0x1E, 1, 0, 0x42, 0x01, 0x04, 0x00}));
}

TEST(FormulaStream, ArrayConstantKeepsItsElementsAndIsWrittenInArrayClass) {
    // {1,"ab";TRUE,#N/A}: two columns, two rows.
    ByteVector extra = {0x01, 0x01, 0x00};
    ByteVector one = {0x01, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    extra.insert(extra.end(), one.begin(), one.end());
    ByteVector ab = {0x02, 0x02, 0x00, 0x01, 'a', 0, 'b', 0};
    extra.insert(extra.end(), ab.begin(), ab.end());
    ByteVector t = {0x04, 0x01, 0, 0, 0, 0, 0, 0, 0};
    extra.insert(extra.end(), t.begin(), t.end());
    ByteVector na = {0x10, 0x2A, 0, 0, 0, 0, 0, 0, 0};
    extra.insert(extra.end(), na.begin(), na.end());
    ByteVector extraOut;
    ByteVector tokens = WriteBack({0x20, 0, 0, 0, 0, 0, 0, 0}, extra, &extraOut);
    EXPECT_EQ(tokens, (ByteVector{0x60, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(extraOut, extra);

    auto list = ReadTokenList({0x60, 0, 0, 0, 0, 0, 0, 0}, extra, nullptr);
    auto* array = dynamic_cast<tArray*>(list.front().get());
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->GetExtraSize(), 3u + 35u);
    std::unique_ptr<ConstantOperandToken> e(array->GetElement(1, 1));
    ASSERT_NE(dynamic_cast<tErr*>(e.get()), nullptr);
    EXPECT_EQ(static_cast<tErr*>(e.get())->m_value, kErrNA);
    std::unique_ptr<ConstantOperandToken> outside(array->GetElement(2, 0));
    EXPECT_EQ(static_cast<tErr*>(outside.get())->m_value, kErrNA);
    std::unique_ptr<ConstantOperandToken> s(array->GetElement(0, 1));
    EXPECT_EQ(Utf8(static_cast<tStr*>(s.get())->m_text), "ab");
}

TEST(FormulaStream, MalformedStreamsFailWithoutReadingPastTheEnd) {
    const std::vector<ByteVector> cases = {
        {0x1A}, {0x7E}, {0x00}, {0x30},         // unknown codes
        {0x1E, 0x01},                            // tInt cut short
        {0x24, 0x00, 0x00, 0x00},                // tRef cut short
        {0x17, 0x05, 0x00, 'a'},                 // string longer than the bytes
        {0x17, 0x01, 0x04, 0xFF, 0xFF, 0xFF},    // rich-text length running past the end
        {0x19, 0x04, 0xFF, 0xFF},                // choose table longer than the bytes
        {0x19, 0x03, 0x00, 0x00},                // unknown attribute type
        {0x60, 0, 0, 0, 0, 0, 0, 0},             // array without its extra bytes
        {0x26, 0, 0, 0, 0, 0, 0},                // memory area without its rectangles
    };
    for (const ByteVector& c : cases) {
        int code = CodeOf([&] { ReadTokenList(c, {}, nullptr); });
        EXPECT_EQ(code, 22541) << "case of " << c.size() << " bytes starting " << int(c[0]);
    }
}

TEST(FormulaStream, AnArrayClaimingMoreElementsThanItsBytesFails) {
    ByteVector extra = {0xFE, 0xFF, 0xFF, 0x01, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(CodeOf([&] { ReadTokenList({0x60, 0, 0, 0, 0, 0, 0, 0}, extra, nullptr); }), 22541);
}

TEST(FormulaStream, ChooseAttributeConsumesItsTable) {
    auto list = ReadTokenList({0x19, 0x04, 0x02, 0x00, 0x04, 0x00, 0x08, 0x00, 0x0C, 0x00, 0x1E, 0x01, 0x00}, {}, nullptr);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->GetSize(), 10u);
    EXPECT_NE(dynamic_cast<tInt*>(list[1].get()), nullptr);
}

TEST(FormulaStream, ErrorValuesMapToCodesAndBack) {
    EXPECT_EQ(std::unique_ptr<tErr>(MakeErrorToken(22533))->m_value, kErrRef);
    EXPECT_EQ(std::unique_ptr<tErr>(MakeErrorToken(22529))->m_value, kErrValue);
    EXPECT_EQ(CodeOf([] { delete MakeErrorToken(1006); }), 1006);
    EXPECT_EQ(CodeOf([] { ThrowTokenError(tErr(kErrDiv0)); }), 22531);
    EXPECT_EQ(ThrowTokenError(tErr(0x55)), 0x55);
}

TEST(FormulaStream, SizesAndClones) {
    tStr s(CsString(std::string(255, 'x').c_str()));
    EXPECT_EQ(s.GetSize(), 513u);
    tArea3d a(1, 0, 0, 1, 1);
    EvaluationContext ctx(nullptr, nullptr);
    Iteratable_tArea3d it(a, &ctx);
    std::unique_ptr<OperandToken> c(it.Clone());
    EXPECT_EQ(typeid(*c), typeid(tArea3d));
    tRef r(0x44, 1, 2);
    std::unique_ptr<OperandToken> rc(r.Clone());
    EXPECT_EQ(static_cast<tRef*>(rc.get())->m_code, 0x44);
    tRefList list;
    EXPECT_EQ(CodeOf([&] { list.GetSize(); }), 22541);
    // A text over 255 units cannot be stored in a tStr.
    tStr longText(CsString(std::string(256, 'y').c_str()));
    ByteVector t, e;
    EXPECT_EQ(CodeOf([&] { longText.Serialize(t, e); }), 22541);
}

class CountFunctions : public IgnoringTokenVisitor {
public:
    using IgnoringTokenVisitor::Visit;
    void Visit(const tFunc&) override { ++calls; }
    void Visit(const tFuncVar&) override { ++calls; }
    int calls = 0;
};

TEST_F(FormulaFixture, FunctionWithoutImplementationIsReadAndKept) {
    // COUNTIF(A1:A3,1): index 346 has no implementation in the registry.
    TCellFormula f = Parse("=COUNTIF(A1:A3,1)+SUM(1,2)");
    CountFunctions counter;
    ReadFormulaTokens(f, counter, &registry);
    EXPECT_EQ(counter.calls, 2);
    EXPECT_TRUE(FormulaCallsUnsupportedFunction(f, &registry));
    EXPECT_EQ(Text(f), "=COUNTIF(A1:A3,1)+SUM(1,2)");
    // Written back unchanged.
    auto list = ReadTokenList(f.Tokens(), f.Extra(), &registry);
    ByteVector t, e;
    WriteTokenList(list, t, e);
    EXPECT_EQ(t, f.Tokens());
    // Evaluated, the call gives #NAME?.
    TCellValue v = Eval(f);
    EXPECT_EQ(v.m_nType, kValueError);
    EXPECT_EQ(v.m_nError, kCellErrName);
}

TEST(FormulaArrayDecoding, ElementsDecodeOneAfterAnother) {
    ByteVector b = {0x01, 0, 0, 0, 0, 0, 0, 0x00, 0x40, 0x02, 0x02, 0x00, 0x00, 'h', 'i', 0x10, 0x07, 0, 0, 0, 0, 0, 0, 0,
                    0x03, 0x04, 0x02, 0, 0, 0, 0, 0, 0, 0};
    size_t pos = 0;
    std::unique_ptr<ConstantOperandToken> t;
    ReadArrayElement(b, pos, t, true);
    EXPECT_EQ(static_cast<tNum*>(t.get())->m_value, 2.0);
    EXPECT_TRUE(static_cast<tNum*>(t.get())->m_origin.m_bFromArray);
    size_t before = pos;
    SkipArrayElement(b, pos);
    size_t skipped = pos;
    pos = before;
    ReadArrayElement(b, pos, t, true);
    EXPECT_EQ(pos, skipped);
    EXPECT_EQ(Utf8(static_cast<tStr*>(t.get())->m_text), "hi");
    ReadArrayElement(b, pos, t, true);
    EXPECT_EQ(static_cast<tErr*>(t.get())->m_value, kErrDiv0);
    ReadArrayElement(b, pos, t, true);  // unknown type byte: one byte, nothing decoded
    EXPECT_EQ(static_cast<tErr*>(t.get())->m_value, kErrDiv0);
    ReadArrayElement(b, pos, t, true);
    EXPECT_TRUE(static_cast<tBool*>(t.get())->m_value);
    EXPECT_EQ(pos, b.size());
}

TEST(FormulaArrayDecoding, BuildingFromAListTakesALeadingArrayWhole) {
    tArray inner(std::vector<const ConstantOperandToken*>{}, 1);
    tNum a(1), b(2);
    tArray row(std::vector<const ConstantOperandToken*>{&a, &b}, 2);
    tArray built(std::vector<const ConstantOperandToken*>{&row}, 1);
    EXPECT_EQ(built.m_rows, 1);
    EXPECT_EQ(built.m_cols, 2);
    EXPECT_EQ(built.m_elements, row.m_elements);
    std::unique_ptr<tArray> col(row.ExtractColumn(1));
    std::unique_ptr<ConstantOperandToken> only(col->GetElement(0, 0));
    EXPECT_EQ(static_cast<tNum*>(only.get())->m_value, 2.0);
}

}  // namespace
}  // namespace formula_test
