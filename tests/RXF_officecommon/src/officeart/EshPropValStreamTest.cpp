// Complex property data in the file: each table kind read from bytes and written
// back, the element rules (coordinates, segments, formulas, colour stops, adjust
// handles), byte values, and bounds on what a damaged header may ask for.
#include <gtest/gtest.h>

#include "RXF_officecommon/src/officeart/EshPropValVisitors.h"
#include "EshTestStream.h"
#include "base/core/CsException.h"

namespace {

std::vector<uint8_t> Header(uint16_t count, uint16_t allocated, uint16_t size) {
    std::vector<uint8_t> b;
    Put16(b, count);
    Put16(b, allocated);
    Put16(b, size);
    return b;
}

template <class V>
void Read(V& value, std::vector<uint8_t> bytes, uint32_t dataLength = 0, uint32_t* end = nullptr) {
    EshTestStream s(std::move(bytes));
    EshPropValParserVisitor parser(*s);
    parser.SetDataLength(dataLength);
    EXPECT_EQ(value.Accept(&parser), 1);
    if (end) *end = s->Tell();
}

template <class V>
std::vector<uint8_t> Write(V& value) {
    EshTestStream s(4096u);
    EshPropValWriterVisitor writer(*s);
    EXPECT_EQ(value.Accept(&writer), 1);
    return s.Bytes(s->Tell());
}

}  // namespace

TEST(EshPropValStream, ShortVertexTableWrittenWithWideCoordinates) {
    auto bytes = Header(3, 3, 0xFFF0);
    for (uint16_t v : {0, 10, 21600, 5, 65535, 7}) Put16(bytes, v);
    EshPathParamTable table;
    uint32_t end = 0;
    Read(table, bytes, 0, &end);
    EXPECT_EQ(end, 18u);
    ASSERT_EQ(table.GetCount(), 6u);
    EXPECT_EQ(table[2].value, 21600);
    EXPECT_EQ(table[4].value, 65535);  // 16-bit coordinates are unsigned
    EXPECT_EQ(table[4].isGuide, 0u);
    auto out = Write(table);
    ASSERT_EQ(out.size(), 30u);
    EXPECT_EQ(Get16(out, 0), 3);
    EXPECT_EQ(Get16(out, 2), 3);
    EXPECT_EQ(Get16(out, 4), 8);
    EXPECT_EQ(Get32(out, 6 + 4 * 4), 65535u);
}

TEST(EshPropValStream, WideCoordinatesAndGuides) {
    auto bytes = Header(2, 2, 8);
    for (uint32_t v : {0x80000005u, 0x7FFFFFFFu, 0x80000080u, 0xFFFFFFFFu}) Put32(bytes, v);
    EshPathParamTable table;
    Read(table, bytes);
    ASSERT_EQ(table.GetCount(), 4u);
    EXPECT_EQ(table[0].isGuide, 1u);
    EXPECT_EQ(table[0].value, 5);
    EXPECT_EQ(table[1].isGuide, 0u);
    EXPECT_EQ(table[1].value, 2147483647);
    EXPECT_EQ(table[2].isGuide, 0u);  // past guide 127: a literal
    EXPECT_EQ(table[3].value, -1);
    EXPECT_EQ(Write(table), bytes);
}

TEST(EshPropValStream, PointsAndRectangles) {
    auto pointBytes = Header(1, 1, 0xFFF0);
    Put16(pointBytes, 100);
    Put16(pointBytes, 200);
    EshTablePropVal<EshComputedPoint> points;
    Read(points, pointBytes);
    ASSERT_EQ(points.GetCount(), 1u);
    EXPECT_EQ(points[0].x().value, 100);
    EXPECT_EQ(points[0].y().value, 200);
    auto out = Write(points);
    EXPECT_EQ(Get16(out, 4), 8);
    EXPECT_EQ(Get32(out, 10), 200u);

    auto rectBytes = Header(1, 1, 16);
    for (uint32_t v : {1u, 2u, 0x80000003u, 4u}) Put32(rectBytes, v);
    EshTablePropVal<EshComputedRect> rects;
    Read(rects, rectBytes);
    EXPECT_EQ(rects[0][2].isGuide, 1u);
    EXPECT_EQ(rects[0][2].value, 3);
    EXPECT_EQ(Write(rects), rectBytes);
}

TEST(EshPropValStream, SegmentWords) {
    struct Case {
        uint16_t word;
        uint32_t type;
        uint16_t count;
        uint16_t written;
    } cases[] = {
        {0x4000, 2, 1, 0x4000}, {0x2003, 1, 3, 0x2003}, {0xA300, 8, 0, 0xA300}, {0xA304, 8, 1, 0xA304},
        {0x6001, 3, 1, 0x6001}, {0x8000, 4, 1, 0x8000}, {0x0005, 0, 5, 0x0005}, {0xA106, 6, 2, 0xA106},
        {0xAA00, 15, 1, 0xAA00}, {0xBD00, 34, 0, 0xBD00}, {0xB600, 27, 0, 0xB600}, {0xE000, 5, 0, 0xA000},
    };
    for (const Case& c : cases) {
        const EshPathCommand cmd = EshPropValParserVisitor::DecodeSegment(c.word);
        EXPECT_EQ(cmd.type, c.type) << std::hex << c.word;
        EXPECT_EQ(cmd.count, c.count) << std::hex << c.word;
        EXPECT_EQ(EshPropValParserVisitor::EncodeSegment(cmd), c.written) << std::hex << c.word;
    }
    auto bytes = Header(3, 3, 2);
    for (uint16_t w : {0x4000, 0x2003, 0x8000}) Put16(bytes, w);
    EshTablePropVal<EshPathCommand> segments;
    Read(segments, bytes);
    EXPECT_EQ(segments.GetCount(), 3u);
    EXPECT_EQ(Write(segments), bytes);
}

TEST(EshPropValStream, Formulas) {
    auto bytes = Header(2, 2, 8);
    bytes.insert(bytes.end(), {0x01, 0x20, 0x01, 0x04, 0x05, 0x00, 0x07, 0x00});  // op 1, guide 1, 5, 7
    bytes.insert(bytes.end(), {0x04, 0xE0, 0x48, 0x01, 0x00, 0x05, 0x7F, 0x04});  // adjust 1, special, guide 127
    EshTablePropVal<EshFormula> formulas;
    Read(formulas, bytes);
    ASSERT_EQ(formulas.GetCount(), 2u);
    EXPECT_EQ(formulas[0].operation, 1u);
    EXPECT_EQ(formulas[0].operands[0].kind, EshFormula::Guide);
    EXPECT_EQ(formulas[0].operands[0].value, 1);
    EXPECT_EQ(formulas[0].operands[1].kind, EshFormula::Literal);
    EXPECT_EQ(formulas[0].operands[1].value, 5);
    EXPECT_EQ(formulas[1].operands[0].kind, EshFormula::AdjustValue);
    EXPECT_EQ(formulas[1].operands[0].value, 1);
    EXPECT_EQ(formulas[1].operands[1].kind, EshFormula::Special);
    EXPECT_EQ(formulas[1].operands[1].value, 0x0500);
    EXPECT_EQ(formulas[1].operands[2].kind, EshFormula::Guide);
    EXPECT_EQ(formulas[1].operands[2].value, 127);
    EXPECT_EQ(Write(formulas), bytes);
}

TEST(EshPropValStream, GradientStopsDropTheTopByte) {
    auto bytes = Header(1, 1, 8);
    Put32(bytes, 0x08000010);
    Put32(bytes, 0x00008000);  // 0.5
    EshTablePropVal<EshGradientStop> stops;
    Read(stops, bytes);
    EXPECT_EQ(stops[0].colour, CsColour(255, 16, 0, 0));
    EXPECT_FLOAT_EQ(stops[0].position, 0.5f);
    auto out = Write(stops);
    EXPECT_EQ(Get32(out, 6), 0x00000010u);
    EXPECT_EQ(Get32(out, 10), 0x00008000u);
}

TEST(EshPropValStream, LongsAndFixedFloats) {
    auto bytes = Header(2, 5, 4);
    Put32(bytes, 0xFFFFFFFE);
    Put32(bytes, 300);
    EshTablePropVal<long> dashes;
    Read(dashes, bytes);
    EXPECT_EQ(dashes[0], -2);
    auto out = Write(dashes);
    EXPECT_EQ(Get16(out, 2), 2);  // allocated is written equal to count
    auto floats = Header(1, 1, 4);
    Put32(floats, 0xFFFF8000);  // -0.5
    EshTablePropVal<float> directions;
    Read(directions, floats);
    EXPECT_FLOAT_EQ(directions[0], -0.5f);
    EXPECT_EQ(Write(directions), floats);
}

namespace {

std::vector<uint8_t> HandleBytes(uint32_t flags, std::initializer_list<uint32_t> values) {
    auto b = Header(1, 1, 36);
    Put32(b, flags);
    for (uint32_t v : values) Put32(b, v);
    return b;
}

}  // namespace

TEST(EshPropValStream, HandleLimitsThatSayNothingAreUnset) {
    auto bytes = HandleBytes(0x20, {0x100, 1, 0, 0, 0x80000000u, 0x7FFFFFFF, 0x80000000u, 0x7FFFFFFF});
    EshTablePropVal<EshHandle> handles;
    Read(handles, bytes);
    const EshHandle& h = handles[0];
    EXPECT_EQ(h.position.first().kind, EshHandleValue::AdjustValue);
    EXPECT_EQ(h.position.first().value, 0);
    EXPECT_EQ(h.position.second().kind, EshHandleValue::SpecialPosition);
    EXPECT_FALSE(h.xLimits.IsSet());
    EXPECT_FALSE(h.yLimits.IsSet());
    auto out = Write(handles);
    EXPECT_EQ(Get32(out, 6), 0u);
    EXPECT_EQ(Get32(out, 6 + 4 + 16), 0x80000000u);
    EXPECT_EQ(Get32(out, 6 + 4 + 20), 0x7FFFFFFFu);
}

TEST(EshPropValStream, HandleReferencesAndLimitsRoundTrip) {
    // Not polar, range present with a reference second value, limits present with references.
    auto bytes = HandleBytes(0x1 | 0x10 | 0x20 | (1 << 12) | (1 << 7) | (1 << 10),
                             {5, 0x103, 10, 0x104, 0x105, 100, 0, 0x106});
    EshTablePropVal<EshHandle> handles;
    Read(handles, bytes);
    const EshHandle& h = handles[0];
    EXPECT_EQ(h.flags[0], 1);
    EXPECT_EQ(h.position.first().kind, EshHandleValue::Reference);
    EXPECT_EQ(h.position.first().value, 2);
    EXPECT_EQ(h.range.first().kind, EshHandleValue::Literal);
    EXPECT_EQ(h.range.second().kind, EshHandleValue::AdjustValue);
    EXPECT_EQ(h.range.second().value, 4);
    EXPECT_EQ(h.xLimits.first().kind, EshHandleValue::AdjustValue);
    EXPECT_EQ(h.yLimits.second().kind, EshHandleValue::AdjustValue);
    EXPECT_EQ(h.yLimits.second().value, 6);
    EXPECT_EQ(Write(handles), bytes);
}

TEST(EshPropValStream, HandleRangeLiteralIsKept) {
    EshTablePropVal<EshHandle> handles;
    EshHandle h;
    h.range.second().kind = EshHandleValue::Literal;
    h.range.second().value = 5;
    handles.Append(h);
    auto out = Write(handles);
    EXPECT_NE(Get32(out, 6) & 0x10, 0u);  // the range is present
    EXPECT_EQ(Get32(out, 6 + 4 + 12), 5u);
    EshTablePropVal<EshHandle> back;
    Read(back, out);
    EXPECT_EQ(back[0].range.second().kind, EshHandleValue::Literal);
    EXPECT_EQ(back[0].range.second().value, 5);
}

TEST(EshPropValStream, PolarHandles) {
    EshTablePropVal<EshHandle> handles;
    EshHandle withX;
    withX.flags[3] = 1;
    withX.range.first() = {EshHandleValue::Literal, 10800};
    withX.range.second() = {EshHandleValue::Literal, 10800};
    withX.xLimits.first() = {EshHandleValue::Literal, 0};
    withX.xLimits.second() = {EshHandleValue::Literal, 10800};
    EshHandle noX;
    noX.flags[3] = 1;  // polar, range unset: still polar when read back
    handles.Append(withX);
    handles.Append(noX);
    auto out = Write(handles);
    const size_t first = 6, second = 6 + 36;
    EXPECT_EQ(Get32(out, first), (1u << 3) | (1u << 13));
    EXPECT_EQ(static_cast<int32_t>(Get32(out, first + 4 + 24)), -180);
    EXPECT_EQ(Get32(out, first + 4 + 28), 180u);
    EXPECT_EQ(Get32(out, second + 4 + 24), 0x80000000u);
    EXPECT_EQ(Get32(out, second + 4 + 28), 0x7FFFFFFFu);
    EshTablePropVal<EshHandle> back;
    Read(back, out);
    EXPECT_TRUE(back[0].IsPolar());
    EXPECT_TRUE(back[1].IsPolar());
    EXPECT_EQ(back[0].xLimits.second().value, 10800);
    EXPECT_FALSE(back[0].yLimits.IsSet());
}

TEST(EshPropValStream, ByteValues) {
    EshAsciiPropVal text;
    Read(text, {'a', 'b', 'x'}, 2);
    EXPECT_EQ(text.GetSize(), 2u);
    EXPECT_EQ(Write(text), (std::vector<uint8_t>{'a', 'b', 0}));
    Read(text, {'a', 'b', 0}, 3);
    EXPECT_EQ(Write(text), (std::vector<uint8_t>{'a', 'b', 0}));
    EshAsciiPropVal empty;
    EXPECT_EQ(Write(empty), (std::vector<uint8_t>{0}));
    EshRawPropVal raw;
    Read(raw, {1, 2, 3}, 0xFFFFFFFF);  // an operand past the stream reads what is there
    EXPECT_EQ(raw.GetSize(), 3u);
    EXPECT_EQ(Write(raw), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(EshPropValStream, EmptyTableIsAHeaderOfZeros) {
    EshTablePropVal<EshFormula> formulas;
    EXPECT_EQ(Write(formulas), std::vector<uint8_t>(6, 0));
    EshPathParamTable vertices;
    EXPECT_EQ(Write(vertices), std::vector<uint8_t>(6, 0));
}

TEST(EshPropValStream, CountBeyondTheDataEndsTheRead) {
    auto bytes = Header(0xFFFF, 0xFFFF, 36);
    bytes.resize(bytes.size() + 40, 0);
    EshTablePropVal<EshHandle> handles;
    try {
        Read(handles, bytes);
        FAIL() << "no exception";
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 15);
    }
    EXPECT_EQ(handles.GetCount(), 0u);  // nothing was sized for the claimed count
}
